#pragma once
// Documents the save tests make, in the test process and in the saving workstation
// (save_peer.cpp) alike: new documents of a kind with lines of the seeded goods, the
// form's values, and the stock read back.

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWZAP.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_HIST.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_TM.h"
#include "trade/T_TRANS.h"
#include "trade/dokconn.h"
#include "trade/dokkinds.h"
#include "trade/opendok.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_COUNT.h"
#include "data/CB_USER.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/Money.h"
#include "data/T3_DBF.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace savescene {

inline Money amountOf(double v) { return Money::fromDouble(v).value_or(Money()); }

// The engine's tables with the stock checkpoints (TOW_SYS, made first: making a table
// closes every table open).
inline bool openTablesWithCheckpoints()
{
    if (tradetest::openInPasses([] { return sys4Open(0); }) == 0) return false;
    fl4closeAll();
    return tradetest::openTables() && sys4Open(0) != 0;
}

// A workstation of the test's own process ready to save: the demo user (the seeded cash
// desk 1 is Demo's), the journal, the line save and the save's frame reset, the sections
// on; the lock table's open (0 when it failed).
inline dbHndl startSaving()
{
    a4User.USERNAME = QStringLiteral("Demo");
    a4User.USERFULLNAME = QStringLiteral("Jan Demo");
    tr4resetForTests();
    towzap_resetForTests();
    zap4resetForTests();
    b4_Enable(1);
    return b4_Open();
}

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

// The valuation of the stock and its checkpoints, one text a value: every live history
// line's EXVAL (receipts: the quantity issued from them; issues: their unit value), the
// backlog records, and every live checkpoint's stock other than 0 (a checkpoint of no
// stock says what no checkpoint says). Sorted, so that two data sets that hold the same
// values give the same list whatever their record order.
inline QStringList historyValues()
{
    QStringList out;
    if (hTowDok != 0) {
        const int fLan = z4fieldNumber(hTowDok, "IDLAN"), fIdf = z4fieldNumber(hTowDok, "IDF"),
                  fPoz = z4fieldNumber(hTowDok, "POZ"), fIdt = z4fieldNumber(hTowDok, "IDT"),
                  fIdm = z4fieldNumber(hTowDok, "IDM"), fPm = z4fieldNumber(hTowDok, "PM"),
                  fVal = z4fieldNumber(hTowDok, "EXVAL"), fKind = z4fieldNumber(hTowDok, "RDOK");
        for (std::int32_t r = 1; r <= z4recCount(hTowDok); ++r) {
            if (z4go(hTowDok, r) != 0 || z4deleted(hTowDok) != 0) continue;
            const QString pm = z4readStr(hTowDok, fPm);
            if (pm != QLatin1String("+H") && pm != QLatin1String("-H") && pm != QLatin1String("**")) continue;
            out << QStringLiteral("line %1/%2/%3/%4 goods %5 in %6 %7: %8")
                       .arg(z4readStr(hTowDok, fLan), z4readStr(hTowDok, fKind))
                       .arg(z4readLong(hTowDok, fIdf))
                       .arg(z4readLong(hTowDok, fPoz))
                       .arg(z4readLong(hTowDok, fIdt))
                       .arg(z4readLong(hTowDok, fIdm))
                       .arg(pm, amountOf(z4readDouble(hTowDok, fVal)).toText());
        }
    }
    if (const dbHndl h = sys4Handle(); h != 0) {
        const int fLan = z4fieldNumber(h, "IDLAN"), fIdm = z4fieldNumber(h, "IDM"), fIdt = z4fieldNumber(h, "IDT"),
                  fDay = z4fieldNumber(h, "DC"), fSt = z4fieldNumber(h, "ST");
        for (std::int32_t r = 1; r <= z4recCount(h); ++r) {
            if (z4go(h, r) != 0 || z4deleted(h) != 0 || amountOf(z4readDouble(h, fSt)).isZero()) continue;
            out << QStringLiteral("checkpoint %1/%2/%3 day %4: %5")
                       .arg(z4readStr(h, fLan))
                       .arg(z4readLong(h, fIdm))
                       .arg(z4readLong(h, fIdt))
                       .arg(z4readStr(h, fDay), amountOf(z4readDouble(h, fSt)).toText());
        }
    }
    out.sort();
    return out;
}

} // namespace savescene
