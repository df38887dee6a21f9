#pragma once
// Documents the save tests make, in the test process and in the saving workstation
// (save_peer.cpp) alike: new documents of a kind with lines of the seeded goods, the
// form's values, and the stock read back.

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_TM.h"
#include "trade/dokconn.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"

#include "data/CB_COUNT.h"
#include "data/CB_USER.h"
#include "data/Money.h"
#include "data/T3_DBF.h"

#include <QString>
#include <cstdint>

namespace savescene {

inline Money amountOf(double v) { return Money::fromDouble(v).value_or(Money()); }

// The documents program links DOKUMENT's ids to its counter at start.
inline void linkCounters() { u4setCounter(hDokument, 2, QStringLiteral("DokIDF")); }

// Payment forms of the seeded dictionary (group 2).
constexpr std::int32_t payCash = 1; // "Gotówka"
constexpr std::int32_t payTransfer = 2; // "Przelew"

// A new document of the kind for the party (a contractor, or for a transfer the target
// warehouse), dated 2024-03-15.
inline void newDocument(const QString& kind, std::int32_t party)
{
    dok__New(kind, 0);
    OpenDokRecord& d = OpenDok;
    if (kind == QLatin1String("O") || kind == QLatin1String("Y")) {
        d.idm2 = party;
    } else {
        d.IDDK = party;
        d.IDDK2 = party;
    }
    d.DATA = QStringLiteral("20240315");
}

// A line appended to the open document.
inline DokLine& addLine(std::int32_t goods, double qty, double price)
{
    const std::int32_t row = tow__AllocRow(0, 0);
    DokLine& l = dokLines[row];
    l.IDLAN = OpenDok.IDLAN;
    l.IDT = goods;
    l.qty = amountOf(qty);
    l.price = amountOf(price);
    l.VAT = 2;
    l.POZ = static_cast<std::int16_t>(row);
    l.FLAGS = QStringLiteral("0");
    OpenDok.ILEPOZ = static_cast<std::int16_t>(dokLines.count);
    return l;
}

// The form's values: the sums of the lines (net price x quantity, VAT 23%).
inline DokFormValues formOf(std::int32_t payment)
{
    Money net;
    for (std::int32_t row = 1; row <= dokLines.count; ++row) {
        const DokLine& l = dokLines[row];
        if (tow__IsLive(l)) net += l.price * l.qty;
    }
    DokFormValues f;
    f.SNETTO = net;
    f.SBRUTTO = Money::fromUnits(net.units() * 123 / 100);
    f.PLATNOSC = payment;
    f.date = QStringLiteral("20240315"); // the form's date field
    return f;
}

// A correction of the stored document at record `rec` (an invoice V), its lines those of
// the invoice with the quantities given (in the invoice's order; a quantity below 0 keeps
// the line as it was), dated 2024-03-16.
inline void newCorrection(std::int32_t rec, std::initializer_list<double> quantities)
{
    dok__Load(rec);
    const OpenDokRecord source = OpenDok;
    dok__New(QStringLiteral("A"), 0);
    OpenDokRecord& d = OpenDok;
    d.IDDK = source.IDDK;
    d.IDDK2 = source.IDDK2;
    d.IDF2 = source.IDF;
    d.srcKind = source.RDOK;
    d.connMode = 1;
    d.DATA = QStringLiteral("20240316");
    tow__LoadLines(source.IDF, source.RDOK);
    tow__CopyLines(2);
    std::int32_t row = 1;
    for (double q : quantities) {
        if (row > dokLines.count) break;
        if (q >= 0) dokLines[row].qty = amountOf(q);
        ++row;
    }
    dok__NextKorMark();
}

// Physical and available stock of the item in the warehouse as the table has it.
struct Stock {
    Money available, physical;
    friend bool operator==(const Stock&, const Stock&) = default;
};
inline Stock stockOf(std::int32_t goods, std::int32_t warehouse)
{
    Stock s;
    tm4Stan(QString(), warehouse, goods, s.available, s.physical);
    return s;
}

} // namespace savescene
