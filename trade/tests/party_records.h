#pragma once
// Contractors and receivables written into the open OSOBY and DOKUMENT as the programs
// write them, for the tests of the programs that show them (receivables, contractors).

#include "trade/dokfields.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/T_ACCESS.h"

#include <QString>
#include <gtest/gtest.h>

namespace tradetest {

// A contractor of OSOBY: its record number. An id of 0 leaves the id to the table's
// counter, once the program has bound it.
inline std::int32_t appendContractor(const QString& branch, int id, int index, const QString& name,
                                     const QString& shortName, bool blocked = false)
{
    EXPECT_EQ(z4appendStart(hOsoby, 0), 0);
    z4writeStr(branch, hOsoby, 1);
    if (id != 0) z4writeLong(id, hOsoby, 2);
    z4writeLong(index, hOsoby, 3);
    z4writeStr(name, hOsoby, 4);
    z4writeStr(shortName, hOsoby, 5);
    z4writeStr(blocked ? QStringLiteral("1") : QStringLiteral("0"), hOsoby, 20);
    const std::int32_t rec = z4append(hOsoby);
    z4flush(hOsoby);
    return rec;
}

// A receivable of DOKUMENT (RDOK "$": entered by hand; any other kind: a document's).
struct Due {
    Due(int contractor, double gross, double settled, QString dueDate, QString kind = QStringLiteral("$"),
        QString type = QStringLiteral("N_+"), QString text = QStringLiteral("Czynsz za marzec"),
        QString text2 = QString())
        : contractorId(contractor),
          amount(gross),
          paid(settled),
          due(std::move(dueDate)),
          rdok(std::move(kind)),
          naltyp(std::move(type)),
          number(std::move(text)),
          number2(std::move(text2))
    {
    }
    int contractorId;
    double amount;
    double paid;
    QString due; // yyyymmdd
    QString rdok;
    QString naltyp;
    QString number;
    QString number2;
    int account = 2;
    int payment = 1;
    QString date = QStringLiteral("20260301");
};

inline std::int32_t appendDue(const QString& branch, const Due& d)
{
    EXPECT_EQ(z4appendStart(hDokument, 0), 0);
    z4writeStr(branch, hDokument, F_DK_IDLAN);
    z4writeLong(d.contractorId, hDokument, F_DK_IDDK);
    z4writeLong(d.contractorId, hDokument, F_DK_IDDK2);
    z4writeStr(d.rdok, hDokument, F_DK_RDOK);
    z4writeStr(d.number, hDokument, F_DK_NUMER);
    z4writeStr(d.number2, hDokument, F_DK_NUMER2);
    z4writeDate(d.date, hDokument, F_DK_DATA);
    z4writeDouble(d.amount, hDokument, F_DK_SBRUTTO);
    z4writeDouble(d.paid, hDokument, F_DK_SPLATA);
    z4writeLong(d.payment, hDokument, F_DK_PLATNOSC);
    z4writeDate(d.due, hDokument, F_DK_CDATAP);
    z4writeLong(d.account, hDokument, F_DK_KONTO);
    z4writeStr(d.naltyp, hDokument, F_DK_NALTYP);
    z4writeStr(a4scrambleName(QStringLiteral("NOWAK")), hDokument, F_DK_KW);
    z4writeStr(a4scrambleName(QStringLiteral("ZIELINSKA")), hDokument, F_DK_KM);
    z4writeDate(QStringLiteral("20260305"), hDokument, F_DK_CDE);
    z4writeStr(QStringLiteral("X004"), hDokument, F_DK_CHECK);
    const std::int32_t rec = z4append(hDokument);
    z4flush(hDokument);
    return rec;
}

} // namespace tradetest
