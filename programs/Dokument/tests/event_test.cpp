// The event hook and the field rules over the seeded data set: results of the dispatch,
// the date, payment, discount and warehouse rules of the header, the contractor found,
// locked elsewhere or typed as new, the other warehouse of a transfer, the roll-back of
// lines.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_UTILS.h"
#include "trade/T_TRANS.h"
#include "trade/tests/trade_fixture.h"
#include "views/MV_C7.h"

#include "platform/forms/controls.h"
#include "platform/text/ini.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace tradetest;

class DokEvents : public TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        ib7seam::enable(); // the seed's boxes forgotten
        ib7seam::setDefault(IB7_OK);
        mag4Load();
        dokEventResetForTests();
        appSettings.SysStart = QStringLiteral("20240101");
        dokBusy = false;
        dok__resetForTests();
        dokInstall([] {});
        dokProgram.curBranch = fl4.branchId;
        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
    }
    void TearDown() override
    {
        dokEventResetForTests();
        TradeFixture::TearDown();
    }
    static int16 raise(int16 code, int16 source, dbHndl h) { return raiseEvent(code, source, h); }
    // A validation event on a field of a table: the result, the replacement in evntS(1).
    static int16 check(dbHndl h, int field, const QString& text)
    {
        evntI[2] = static_cast<int16>(field);
        evntS[0] = text;
        evntS[1] = QStringLiteral("<none>");
        return raiseEvent(EVNT_C7_VALIDATE, EVSRC_C7, h);
    }
    static QStringList titles()
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
};

TEST_F(DokEvents, DispatchAnswersByTheTable)
{
    EXPECT_EQ(raise(EVNT_ROW_DELETE, EVSRC_GRID, hTowDok), 1);
    EXPECT_EQ(raise(EVNT_ROW_UNDELETE, EVSRC_GRID, hOsoby), 1);
    EXPECT_EQ(raise(EVNT_G7_SAVE_BEGIN, EVSRC_GRID, hTowDok), 4);
    EXPECT_EQ(raise(EVNT_G7_SAVE_BEGIN, EVSRC_GRID, hTowHurt), 0);
    EXPECT_EQ(raise(EVNT_PAINT_TITLE, EVSRC_GRID, hTowDok), -1);
    EXPECT_EQ(raise(EVNT_ROW_LEAVE, EVSRC_GRID, hTowDok), 0);
    evntS[0] = QStringLiteral("[OPEN(1)]");
    evntS[1] = QStringLiteral("untouched");
    EXPECT_EQ(raise(EVNT_DDE_COMMAND, EVSRC_GENERAL, 0), 0);
    EXPECT_EQ(evntS[1], QStringLiteral("untouched"));

    // The print panel and the closing: busy printing 2, no right 6 -1, else 0; the
    // closing asks the save.
    int asked = 0;
    std::int16_t saveAnswer = 0;
    dokEventCalls().saveDok = [&](int) {
        ++asked;
        return saveAnswer;
    };
    dokBusy = true;
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    a4User.USERACCESS[5] = QLatin1Char('0');
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), 2);
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), 2);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(ib7seam::boxes().empty()); // no right check while printing
    dokBusy = false;
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), -1);
    EXPECT_EQ(ib7seam::boxes().size(), 1u);
    a4setAllRights();
    EXPECT_EQ(raise(EVNT_PRINT_PANEL, EVSRC_GENERAL, 0), 0);
    saveAnswer = 1;
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), -1);
    saveAnswer = 0;
    EXPECT_EQ(raise(EVNT_CLOSING, EVSRC_GENERAL, 0), 0);
    EXPECT_EQ(asked, 2);

    // A run-time error inside a handler: the box names it and the event.
    dokEventCalls().menuCommand = [](const QString&) -> std::int16_t { throw std::runtime_error("zły kod menu"); };
    ib7seam::clearBoxes();
    evntS[0] = QStringLiteral("=X");
    raise(EVNT_MENU, EVSRC_GENERAL, 0);
    ASSERT_EQ(titles().size(), 1);
    EXPECT_EQ(titles()[0], QStringLiteral("Error mirvaEvent (zły kod menu) evnt=102"));
}

// The cells of the lines grid reach the engine's line entry: a goods number typed into the
// number column puts the goods item on the row, the grid's row count, row records and cell
// texts come from the line table.
TEST_F(DokEvents, LineCellsReachTheLineEntry)
{
    std::int32_t row = 1;
    TowEdHooks hooks;
    hooks.currentRow = [&] { return row; };
    tow__setEdHooks(hooks);
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    EXPECT_EQ(check(hTowDok, 32, QStringLiteral("b-200")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("B-200"));
    row = 2;
    EXPECT_EQ(check(hTowDok, 32, QStringLiteral("A-100")), 2);
    // A quantity typed on a row without goods: the entry's own answer.
    row = 3;
    const int refused = check(hTowDok, 35, QStringLiteral("5"));
    EXPECT_EQ(refused, tow__FieldChange(35, QStringLiteral("5")).toInt());

    evntI[0] = 0;
    evntI[1] = -1;
    EXPECT_EQ(raise(EVNT_G7_LOAD_BEGIN, EVSRC_GRID, hTowDok), 2);
    EXPECT_EQ(evntI[1], 2);
    const auto cell = [&](int field, int r) {
        evntI[0] = 0;
        evntI[1] = static_cast<int16>(r);
        evntI[2] = static_cast<int16>(field);
        raise(EVNT_VFIELD_READ, EVSRC_GRID, hTowDok);
        return evntS[1];
    };
    EXPECT_EQ(cell(30, 1), QString::number(ids::goodsB));
    EXPECT_EQ(cell(33, 2), QStringLiteral("Śruba M6"));
    evntI[1] = 1;
    evntL[0] = 77;
    EXPECT_EQ(raise(EVNT_ROW_READ, EVSRC_GRID, hTowDok), 2);
    EXPECT_NE(evntL[0], 77); // the line's record: none yet for a line not saved
    tow__edResetForTests();
}

TEST_F(DokEvents, ListChoiceFillsTheChosenCells)
{
    dokLists.goodsByName = 11;
    dokLists.contractorByName = 12;
    vt__Lists().lotsWide = 13;
    evntI[5] = 11;
    evntL[0] = 4;
    dokChosen.contractor = 9;
    EXPECT_EQ(raise(EVNT_LIST_CHOSEN, EVSRC_LIST, hTowHurt), 0);
    EXPECT_EQ(towChosen.goodsRec, 4);
    EXPECT_EQ(dokChosen.contractor, 0);
    evntI[5] = 13;
    evntL[0] = 2;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, 0);
    EXPECT_EQ(towChosen.lotRec, 2);
    EXPECT_EQ(towChosen.goodsRec, 0);
    evntI[5] = 12;
    evntL[0] = 3;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, hOsoby);
    EXPECT_EQ(dokChosen.contractor, 3);
    evntI[5] = 99;
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, 0);
    EXPECT_EQ(dokChosen.contractor, 0);
    EXPECT_EQ(towChosen.lotRec, 2);
    // Typing into a lines-grid cell forgets the chosen goods and lot.
    evntI[2] = 35;
    raise(EVNT_TEXT_CHANGED, EVSRC_GRID, hTowDok);
    EXPECT_EQ(towChosen.lotRec, 0);

    // Goods chosen in a list: the next goods cell takes that goods item whatever was typed.
    std::int32_t row = 1;
    TowEdHooks hooks;
    hooks.currentRow = [&] { return row; };
    tow__setEdHooks(hooks);
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    evntI[5] = 11;
    evntL[0] = ids::goodsB; // the goods records stand in id order
    raise(EVNT_LIST_CHOSEN, EVSRC_LIST, hTowHurt);
    EXPECT_EQ(check(hTowDok, 33, QStringLiteral("cokolwiek")), 2);
    EXPECT_EQ(dokLines[1].IDT, ids::goodsB);
    EXPECT_EQ(towChosen.goodsRec, 0);
    tow__edResetForTests();
    dokLists = {};
}

TEST_F(DokEvents, DocumentDateRules)
{
    struct Case {
        bool archival;
        const char* typed;
        int result;
        const char* shown; // evntS(1) for result 2
        const char* data; // DATA afterwards
    };
    const Case cases[] = {
        {false, "3", 2, "2024-03-12", "20240312"}, // three days ago
        {false, "12", 2, "2024-03-15", "20240315"}, // not a date: today
        {false, "2024-02-01", 0, "<none>", "20240201"},
        {false, "2023-12-31", 1, "<none>", "20240315"}, // before SysStart: refused, DATA kept
        {true, "12", 2, "2024-01-01", "20240101"}, // archival: SysStart
        {true, "2024-02-01", 1, "<none>", "20240315"},
    };
    for (const Case& c : cases) {
        OpenDok.archival = c.archival;
        OpenDok.DATA = QStringLiteral("20240315");
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        const int r = check(hDokument, 14, QString::fromLatin1(c.typed));
        EXPECT_EQ(r, c.result) << c.typed;
        if (r == 2) { EXPECT_EQ(fm4dateFromText(evntS[1]), fm4dateFromText(QString::fromLatin1(c.shown))) << c.typed; }
        EXPECT_EQ(OpenDok.DATA, QString::fromLatin1(c.data)) << c.typed;
        if (r == 1) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u) << c.typed;
            const QString t = ib7seam::boxes()[0].title;
            EXPECT_TRUE(t.startsWith(c.archival
                                         ? QStringLiteral("Na dokumencie archiwalnym data nie może przekroczyć dnia ")
                                         : QStringLiteral("Na dokumencie data nie może być wcześniejsza od dnia ")))
                << t.toStdString();
            EXPECT_TRUE(t.endsWith(fm4dateText(QStringLiteral("20240101"))
                                   + QStringLiteral(" (data podana jako uruchomienie systemu)")));
        }
    }
}

TEST_F(DokEvents, PaymentTransportAndDiscount)
{
    const QString b = fl4.branchId;
    const int prz = slow4findNrPrefix(b, 2, QStringLiteral("prz"), 6);
    ASSERT_GT(prz, 0);
    EXPECT_EQ(check(hDokument, 37, QStringLiteral("prz")), 2);
    EXPECT_EQ(evntS[1], slow4getText(b, 2, prz, 6).trimmed());
    EXPECT_EQ(check(hDokument, 37, QStringLiteral("qqq")), 2);
    EXPECT_EQ(evntS[1], slow4defaultText(b, 2, 0, 6).trimmed());
    EXPECT_EQ(check(hDokument, 44, QStringLiteral("qqq")), 2);
    EXPECT_EQ(evntS[1], slow4defaultText(b, 5, 0, 6).trimmed());

    OpenDok.prof.discountMode = 1;
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("100")), 1);
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("12.5")), 2);
    EXPECT_EQ(evntS[1], Money::fromText(QStringLiteral("12.5")).value().toText() + QStringLiteral("%"));
    EXPECT_EQ(OpenDok.RABAT, Money::fromText(QStringLiteral("12.5")).value());
    OpenDok.prof.discountMode = 0;
    EXPECT_EQ(check(hDokument, 48, QStringLiteral("7")), 2);
    EXPECT_EQ(evntS[1], Money().toText() + QStringLiteral("%"));
}

// "Używaj przy sprzedaży rabatów z Tabeli Rabatów" saved in the settings file reaches the
// line entry through the start's reading of the settings and its hand-over to the engine: a
// goods number typed on a new invoice line of the contractor takes the table's discount for
// the pair of groups only with the option on.
TEST_F(DokEvents, DiscountTableSettingPricesATypedLine)
{
    append(hRabaty, {{"IDLAN", fl4.branchId}, {"GTOW", 2}, {"GOS", 1}, {"RABAT", 10.0}});
    app_ReadSettings(); // the start's reading finds the settings file
    const QString ini = fl4.iniPath;
    ASSERT_FALSE(ini.isEmpty());
    struct Case {
        const char* bits;
        const char* discount;
        double price;
    } cases[] = {{"2", "10", 0.45}, {"0", "0", 0.50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        ini::writeString(ini, kDokSection, QStringLiteral("ParamRoboczeDokumentów"), QString::fromLatin1(c.bits));
        app_ReadSettings(); // step 9
        app_ApplyRights(); // step 37 hands the settings to the engine
        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
        ASSERT_EQ(dok__SetOsoba(ids::client), 0);
        ASSERT_EQ(dok__SetMag(ids::magMain), 0);
        std::int32_t row = 1;
        TowEdHooks hooks;
        hooks.currentRow = [&] { return row; };
        tow__setEdHooks(hooks);
        EXPECT_EQ(check(hTowDok, 32, QStringLiteral("A-100")), 2);
        ASSERT_GE(dokLines.count, 1);
        EXPECT_EQ(dokLines[1].IDT, ids::goodsA);
        EXPECT_EQ(dokLines[1].EXSTR, QString::fromLatin1(c.discount));
        EXPECT_EQ(dokLines[1].price, Money::fromText(QString::number(c.price)).value());
        tow__edResetForTests();
    }
}

TEST_F(DokEvents, WarehouseOfTheDocument)
{
    EXPECT_EQ(check(hDokument, 47, QStringLiteral("77")), 1);
    EXPECT_EQ(check(hDokument, 47, QString::number(ids::magClosed)), 1);
    EXPECT_EQ(check(hDokument, 47, QStringLiteral("Hurtownia")), 1);
    EXPECT_EQ(titles(),
              QStringList({QStringLiteral("Wybrany magazyn nie jest dostępny..."),
                           QStringLiteral("W wybranym magazynie przeprowadzana jest inwentaryzacja...")}));
    EXPECT_EQ(check(hDokument, 47, QString::number(ids::magShop)), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Sklep"));
    EXPECT_EQ(OpenDok.IDM, ids::magShop);
}

TEST_F(DokEvents, TransferWithoutItsOwnWarehouse)
{
    dok__resetForTests();
    ASSERT_EQ(dok__New(QStringLiteral("O"), 0), 0);
    ASSERT_EQ(OpenDok.prof.partyMode, 0);
    OpenDok.IDM = 0;
    EXPECT_EQ(check(hOsoby, 30, QStringLiteral("Sklep")), 2);
    EXPECT_EQ(evntS[1], QString());
    EXPECT_EQ(titles(), QStringList({QStringLiteral("Proszę najpierw podać magazyn źródłowy (CTRL+M).")}));
    EXPECT_EQ(OpenDok.idm2, 0);
    // With its own warehouse: the same one is refused, another taken.
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    EXPECT_EQ(check(hOsoby, 3, QString::number(ids::magMain)), 1);
    EXPECT_EQ(titles().last(), QStringLiteral("Magazyn docelowy powinien być różny od magazynu źródłowego."));
    EXPECT_EQ(check(hOsoby, 30, QStringLiteral("Sklep")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Sklep"));
    EXPECT_EQ(OpenDok.idm2, ids::magShop);
}

TEST_F(DokEvents, ContractorFoundOrHeldByAnotherStation)
{
    testsupport::PeerProcess peer;
    startPeer(peer);
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock OSOBY 1")), QStringLiteral("locked 0"));

    EXPECT_EQ(check(hOsoby, 3, QStringLiteral("1")), 1);
    EXPECT_EQ(OpenDok.IDDK, 0);
    EXPECT_EQ(c7getEntryText(), QString());
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Dany kontrahent jest w tej chwili zablokowany przez innego użytkownika. Nie można wpisać "
                             "go na dokument."));

    // The supplier is free: found by his short name, on the document.
    EXPECT_EQ(check(hOsoby, 5, QStringLiteral("kowalski")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("Kowalski"));
    EXPECT_EQ(OpenDok.IDDK, ids::supplier);
    EXPECT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));
}

TEST_F(DokEvents, ContractorTypedAsNewGetsTheNextNumber)
{
    OpenDok.prof.editParty = 1;
    EXPECT_EQ(check(hOsoby, 4, QStringLiteral("Nowy Klient")), 0);
    EXPECT_EQ(OpenDok.IDDK, 0);
    // Without right 14 a new contractor is refused.
    a4User.USERACCESS = QString(150, QLatin1Char('1'));
    a4User.USERACCESS[13] = QLatin1Char('0');
    OpenDok.IDDK = ids::client;
    EXPECT_EQ(check(hOsoby, 4, QStringLiteral("Inny Klient")), 1);
    a4setAllRights();

    // Written with the document: the branch and the next number.
    ASSERT_EQ(z4appendStart(hOsoby, 0), 0);
    z4blank(hOsoby);
    z4writeStr(QStringLiteral("Nowy Klient"), hOsoby, 4);
    evntI[1] = 1;
    raise(EVNT_WRITE_FIELDS, EVSRC_C7, hOsoby);
    EXPECT_EQ(z4readStr(hOsoby, 1), OpenDok.IDLAN);
    EXPECT_EQ(z4readLong(hOsoby, 3), 4);
    ASSERT_GT(z4append(hOsoby), 0);
    z4flush(hOsoby);
    EXPECT_EQ(ut4NextOsobaIndeks(), 5);
}

// --- The roll-back of a save: the journal's events 250 and 251 ------------------------------

Money mo(double v) { return Money::fromDouble(v).value_or(Money()); }

// A history line of a goods item in the main warehouse, brought into the history as the
// line save does: its record.
std::int32_t historyLine(std::int32_t goods, const char* date, double qty, double price, bool receipt, std::int32_t idf)
{
    const std::int32_t rec = append(hTowDok,
                                    {{"IDLAN", fl4.branchId},
                                     {"IDF", idf},
                                     {"POZ", 1},
                                     {"IDT", goods},
                                     {"IDM", ids::magMain},
                                     {"CDATA", fm4dateValue(QString::fromLatin1(date))},
                                     {"ILOSC", qty},
                                     {"CENA", price},
                                     {"EXVAL", 0.0},
                                     {"RDOK", receipt ? QStringLiteral("P") : QStringLiteral("W")},
                                     {"PM", receipt ? QStringLiteral("+H") : QStringLiteral("-H")}});
    z4go(hTowDok, rec);
    his4UpdateLine(receipt ? mo(qty) : Money() - mo(qty));
    return rec;
}

Money exvalOf(std::int32_t rec)
{
    z4go(hTowDok, rec);
    return mo(z4readDouble(hTowDok, 10));
}

void writeLine(std::int32_t rec, const char* field, const QVariant& value)
{
    ASSERT_EQ(z4lock(hTowDok, rec), 0);
    put(hTowDok, field, value);
    z4flush(hTowDok);
    z4unlock(hTowDok);
}

// The physical and the available stock of a goods item in the main warehouse.
std::pair<Money, Money> stockOf(std::int32_t goods)
{
    Money available, physical;
    tm4Stan(fl4.branchId, ids::magMain, goods, available, physical);
    return {physical, available};
}

void setStock(std::int32_t goods, double physical, double available)
{
    ASSERT_EQ(tm4Seek(fl4.branchId, ids::magMain, goods), 0);
    ASSERT_EQ(z4lockCurrent(hTowMag), 0);
    put(hTowMag, "ILOSC", physical);
    put(hTowMag, "DYSP", available);
    z4flush(hTowMag);
    z4unlock(hTowMag);
}

// A save that appended one line and was cut off: its roll-back takes the line out of the
// history and puts the stock right. The journal recalculates the goods item's history from
// the day of every line it put back, so a stale later value is put right for the line of an
// unapproved document (dated 2099) too, although its event recalculates nothing itself.
TEST_F(DokEvents, RollBackOfAnAppendedLine)
{
    struct Case {
        std::int32_t goods;
        const char* date;
    };
    const Case cases[] = {{ids::goodsA, "20991230"}, {ids::goodsB, "20240310"}};
    std::int32_t idf = 100;
    for (const Case& c : cases) {
        historyLine(c.goods, "20240301", 100, 2.0, true, idf += 2);
        // An issue far ahead whose stored value went stale: a recalculation from the line's
        // date puts it right, none leaves it.
        const std::int32_t later = historyLine(c.goods, "20991231", 1, 0, false, idf += 2);
        EXPECT_EQ(exvalOf(later), mo(2.0));
        writeLine(later, "EXVAL", 9.99);
        setStock(c.goods, 99, 99);

        ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu")), 0);
        ASSERT_EQ(z4appendStart(hTowDok, 0), 0);
        z4blank(hTowDok);
        for (const auto& [name, value] : Values{{"IDLAN", fl4.branchId},
                                                {"IDF", idf += 2},
                                                {"POZ", 1},
                                                {"IDT", c.goods},
                                                {"IDM", ids::magMain},
                                                {"CDATA", fm4dateValue(QString::fromLatin1(c.date))},
                                                {"ILOSC", 5.0},
                                                {"CENA", 2.0},
                                                {"RDOK", QStringLiteral("W")},
                                                {"PM", QStringLiteral("-H")}})
            put(hTowDok, name, value);
        const std::int32_t appended = tr4Append(hTowDok);
        ASSERT_GT(appended, 0);
        z4flush(hTowDok);
        setStock(c.goods, 94, 90); // the save's stock effect, cut off before its journal

        ib7seam::setDefault(IB7_OK);
        ASSERT_TRUE(tr4CheckAtStart(1)) << c.date;
        z4go(hTowDok, appended);
        EXPECT_NE(z4deleted(hTowDok), 0) << c.date;
        EXPECT_EQ(stockOf(c.goods), std::make_pair(mo(99), mo(99))) << c.date;
        EXPECT_EQ(exvalOf(later), mo(2.0)) << c.date;
    }
}

// A save that changed a line's goods item from A to B and was cut off: the restored line
// names A again, and both goods items have their history recalculated and their stock put
// right.
TEST_F(DokEvents, RollBackOfAGoodsChange)
{
    const std::int32_t receiptA = historyLine(ids::goodsA, "20240301", 100, 2.0, true, 100);
    const std::int32_t receiptB = historyLine(ids::goodsB, "20240301", 60, 3.0, true, 102);
    const std::int32_t line = historyLine(ids::goodsA, "20240310", 5, 0, false, 104);
    EXPECT_EQ(exvalOf(receiptA), mo(5));
    setStock(ids::goodsA, 95, 95);
    setStock(ids::goodsB, 60, 60);

    ASSERT_EQ(tr4Begin(1, QStringLiteral("Zapis dokumentu")), 0);
    ASSERT_EQ(tr4LogRec(hTowDok, line), 0);
    writeLine(line, "IDT", ids::goodsB);
    // The save's history of the changed line, not journaled, and its stock effect.
    his4Recalculate(fl4.branchId, ids::magMain, ids::goodsA, QString());
    his4Recalculate(fl4.branchId, ids::magMain, ids::goodsB, QString());
    EXPECT_EQ(exvalOf(receiptA), Money());
    EXPECT_EQ(exvalOf(receiptB), mo(5));
    setStock(ids::goodsA, 100, 100);
    setStock(ids::goodsB, 55, 55);

    ib7seam::setDefault(IB7_OK);
    ASSERT_TRUE(tr4CheckAtStart(1));
    z4go(hTowDok, line);
    EXPECT_EQ(z4readStr(hTowDok, 4).toInt(), ids::goodsA);
    EXPECT_EQ(exvalOf(receiptA), mo(5));
    EXPECT_EQ(exvalOf(receiptB), Money());
    EXPECT_EQ(stockOf(ids::goodsA), std::make_pair(mo(95), mo(95)));
    EXPECT_EQ(stockOf(ids::goodsB), std::make_pair(mo(60), mo(60)));
}

TEST_F(DokEvents, GoodsWindowFields)
{
    struct Margin {
        const char* typed;
        const char* shown;
    };
    const Margin margins[]
        = {{"12.34", "12.3%"}, {"12.35", "12.4%"}, {"12.25", "12.2%"}, {"12,75", "12%"}, {"", "0%"}, {"7.5%", "7.5%"}};
    for (const Margin& m : margins) {
        EXPECT_EQ(check(hTowHurt, 20, QString::fromLatin1(m.typed)), 2) << m.typed;
        EXPECT_EQ(evntS[1], QString::fromLatin1(m.shown)) << m.typed;
    }
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("123")), 2);
    EXPECT_EQ(evntS[1], QStringLiteral("000123"));

    // A number and a bar code already used by other goods.
    z4go(hTowHurt, ids::goodsB);
    z4lockCurrent(hTowHurt);
    z4writeStr(QStringLiteral("000555"), hTowHurt, 21);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    EXPECT_EQ(check(hTowHurt, 3, QStringLiteral("a-100")), 5);
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("555")), 5);
    EXPECT_EQ(check(hTowHurt, 21, QStringLiteral("A-100")), 5);
    EXPECT_EQ(titles(),
              QStringList({QStringLiteral("Numer, który właśnie podano jest już przypisany do towaru Śruba M6."),
                           QStringLiteral("Kod kreskowy, który właśnie podano jest już przypisany do towaru "
                                          "'Nakrętka M6'."),
                           QStringLiteral("Kod kreskowy, który właśnie podano jest identyczny z numerem towaru "
                                          "'Śruba M6'. Kod taki nie może zostać przypisany do bieżącego towaru.")}));
    EXPECT_EQ(check(hTowHurt, 3, QStringLiteral("NEW-1")), 0);
}

TEST_F(DokEvents, GoodsMovedIntoTheServicesGroupMarkTheirStock)
{
    const QString b = fl4.branchId;
    ASSERT_FALSE(slow4getText(b, 7, 1, 5).trimmed().isEmpty()); // group 1 holds services
    z4go(hTowHurt, ids::goodsA);
    ASSERT_EQ(z4lockCurrent(hTowHurt), 0);
    evntI[2] = 54;
    evntS[0] = slow4getText(b, 7, 1, 6).trimmed();
    raise(EVNT_VFIELD_WRITE, EVSRC_C7, hTowHurt);
    EXPECT_EQ(z4readLong(hTowHurt, 6), 1);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    ASSERT_EQ(tm4Seek(b, ids::magMain, ids::goodsA), 0);
    EXPECT_EQ(z4readStr(hTowMag, 9), QStringLiteral("1"));
    ASSERT_EQ(tm4Seek(b, ids::magShop, ids::goodsA), 0);
    EXPECT_EQ(z4readStr(hTowMag, 9), QStringLiteral("1"));
}

// The producer of the new-goods window stored: found by short name (and marked a
// producer), or asked for and appended with the next number, "Wydawnictwo " and the name in
// upper case in the bookselling profile; refused, the goods item has no producer.
TEST_F(DokEvents, ProducerWrittenByTheGoodsWindow)
{
    app_DefFields(); // the program's declarations bind the ids to their counters
    const auto write = [](const QString& text) {
        z4go(hTowHurt, ids::goodsA);
        EXPECT_EQ(z4lockCurrent(hTowHurt), 0);
        evntI[2] = 55;
        evntS[0] = text;
        raiseEvent(EVNT_VFIELD_WRITE, EVSRC_C7, hTowHurt);
        z4flush(hTowHurt);
        z4unlock(hTowHurt);
        return z4readStr(hTowHurt, 14).toInt();
    };
    const auto contractor = [](const QString& shortName) {
        return z4seek(hOsoby, QStringLiteral("DkNAZWASK"), shortName.toUpper()) == 0;
    };
    EXPECT_EQ(write(QStringLiteral("kowalski")), ids::supplier);
    ASSERT_TRUE(contractor(QStringLiteral("Kowalski")));
    EXPECT_EQ(z4readChars(hOsoby, 18).mid(2, 1), QStringLiteral("P"));

    struct Case {
        bool bookselling;
        const char* typed;
        ib7Answer answer;
        const char* name; // NAZWA of the appended producer, "" none appended
    };
    const Case cases[] = {
        {false, "Fabryka Śrub", IB7_YES, "Fabryka Śrub"},
        {true, "Znak", IB7_YES, "Wydawnictwo ZNAK"},
        {false, "Nikt", IB7_NO, ""},
    };
    for (const Case& c : cases) {
        dokBookselling = c.bookselling;
        ib7seam::clearBoxes();
        ib7seam::answer(c.answer);
        const std::int32_t before = z4recCount(hOsoby);
        const std::int32_t number = ut4NextOsobaIndeks();
        const int prod = write(QString::fromUtf8(c.typed));
        ASSERT_EQ(titles().size(), 1);
        EXPECT_EQ(titles()[0],
                  QStringLiteral("Czy dopisać nowego producenta '") + QString::fromUtf8(c.typed)
                      + QStringLiteral("' ?\r\n(dane producenta będą do uzupełnienia w kartotece "
                                       "kontrahentów)"));
        if (QByteArray(c.name).isEmpty()) {
            EXPECT_EQ(prod, 0);
            EXPECT_EQ(z4recCount(hOsoby), before);
            continue;
        }
        ASSERT_EQ(z4recCount(hOsoby), before + 1) << c.typed;
        ASSERT_TRUE(contractor(QString::fromUtf8(c.typed)));
        EXPECT_EQ(z4readStr(hOsoby, 4), QString::fromUtf8(c.name));
        EXPECT_EQ(z4readLong(hOsoby, 3), number);
        EXPECT_EQ(z4readLong(hOsoby, 11), 1);
        EXPECT_EQ(z4readStr(hOsoby, 18), QStringLiteral("--P-"));
        EXPECT_GT(prod, ids::blockedClient);
        EXPECT_EQ(z4readStr(hOsoby, 2).toInt(), prod);
    }
    dokBookselling = false;
}

// The new-goods window as a bare form 2 of its bound fields.
class NewGoodsForm : public forms::Form {
public:
    NewGoodsForm() : forms::Form(QStringLiteral("NowyTow"))
    {
        add<forms::Label>(QStringLiteral("c7frmHndl"))->setCaption(QStringLiteral("2"));
        int i = 0;
        for (int field : {3, 4, 20, 21, 27, 36, 38, 54, 55, 58}) {
            auto* box = add<forms::TextBox>(QStringLiteral("TBox"), i++);
            box->setTag(QStringLiteral("C7"));
            box->setDataField(QStringLiteral("%1,TOW_HURT").arg(field, 3, 10, QLatin1Char('0')));
            box->move(100, 100 + i * 400, 3000, 315);
        }
    }
};

// The OK of the new-goods window: its refusals and questions in their order, the defaults
// of empty dictionary fields, the producer asked for.
TEST_F(DokEvents, NewGoodsWindowOkCheck)
{
    z4go(hTowHurt, ids::goodsB);
    ASSERT_EQ(z4lockCurrent(hTowHurt), 0);
    z4writeStr(QStringLiteral("000555"), hTowHurt, 21);
    z4flush(hTowHurt);
    z4unlock(hTowHurt);
    c7init(6);
    NewGoodsForm form;
    ASSERT_TRUE(c7formLoad(form));
    struct Case {
        const char* name;
        const char* number;
        const char* code;
        const char* producer;
        bool autoNumber;
        ib7Answer answer; // of a question
        int result;
        const char* box; // the first box's text ("" none)
    };
    const Case cases[] = {
        {"", "N-1", "", "", false, IB7_YES, 0, "Nie podano nazwy towaru."},
        {"Śruba M6", "N-1", "", "", false, IB7_YES, 0, "Nazwa towaru powinna być nazwą unikalną!"},
        {"Nowa śruba", "N-1", "555", "", false, IB7_NO, 0,
         "Kod paskowy, który podano jest już przypisany do towaru 'Nakrętka M6', czy kontynuować?"},
        {"Nowa śruba", "a-100", "", "", false, IB7_NO, 0,
         "Numer, który właśnie podano jest już przypisany do towaru Śruba M6. Czy kontynuować?"},
        {"Nowa śruba", "a-100", "", "", false, IB7_YES, -1,
         "Numer, który właśnie podano jest już przypisany do towaru Śruba M6. Czy kontynuować?"},
        {"Nowa śruba", "", "", "", false, IB7_YES, 0, "Nie podano numeru towaru."},
        {"Nowa śruba", "", "", "", true, IB7_YES, -1, ""},
        // A name and a number that only begin another goods item's ("Śruba M6", "A-100").
        {"Śruba", "A-1", "", "", false, IB7_YES, -1, ""},
        {"Śruba M", "A-10", "", "", false, IB7_YES, -1, ""},
        {"Nowa śruba", "N-1", "", "Nieznany", false, IB7_NO, -1,
         "Czy dopisać nowego producenta 'Nieznany' ?\r\n(dane producenta będą do uzupełnienia w kartotece "
         "kontrahentów)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c7clearRecord(2, hTowHurt), 0);
        c7writeJ(QString::fromUtf8(c.name), 2, hTowHurt, 4);
        c7writeJ(QString::fromUtf8(c.number), 2, hTowHurt, 3);
        c7writeJ(c.code[0] ? QStringLiteral("000") + QString::fromLatin1(c.code) : QString(), 2, hTowHurt, 21);
        c7writeJ(QString::fromUtf8(c.producer), 2, hTowHurt, 55);
        appSettings.AutoNumTow = c.autoNumber;
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
        if (QString::fromUtf8(c.box).contains(QLatin1Char('?'))) ib7seam::answer(c.answer);
        EXPECT_EQ(app_NewTowCheck(), c.result) << c.name << " " << c.number;
        if (c.box[0] == 0) {
            EXPECT_TRUE(titles().isEmpty());
        } else {
            ASSERT_FALSE(titles().isEmpty()) << c.number;
            EXPECT_EQ(titles()[0], QString::fromUtf8(c.box));
        }
    }
    // The empty dictionary fields took their defaults; the refused producer is emptied.
    const QString b = fl4.branchId;
    EXPECT_EQ(c7readJ(2, hTowHurt, 38), vat4DefaultName());
    EXPECT_EQ(c7readJ(2, hTowHurt, 54), slow4defaultText(b, 7, 0, 6).trimmed());
    EXPECT_EQ(c7readJ(2, hTowHurt, 36), slow4defaultText(b, 3, 0, 6).trimmed());
    EXPECT_EQ(c7readJ(2, hTowHurt, 58), slow4defaultText(b, 16, 0, 6).trimmed());
    EXPECT_EQ(c7readJ(2, hTowHurt, 55), QString());
    // The number typed in the window's field: refused only when it is another item's whole
    // number.
    ASSERT_EQ(c7clearRecord(2, hTowHurt), 0);
    const std::pair<const char*, int> numbers[] = {{"A-1", 0}, {"A-10", 0}, {"A-100", 5}, {"a-100", 5}, {"A-1000", 0}};
    for (const auto& [number, result] : numbers) {
        ib7seam::clearBoxes();
        EXPECT_EQ(app_TowFieldCheck(3, QString::fromLatin1(number)), result) << number;
        EXPECT_EQ(titles().size(), result == 0 ? 0U : 1U) << number;
    }
    c7formUnload(form);
}

// A value the edit lock refuses stays out of the open document.
TEST_F(DokEvents, RefusedHeaderValuesStayOutOfTheDocument)
{
    OpenDok.DATA = QStringLiteral("20240315");
    OpenDok.DATA2 = QStringLiteral("20240314");
    OpenDok.NUMER2 = QStringLiteral("FZ 1/2024");
    OpenDok.locked = 1;
    EXPECT_EQ(check(hDokument, 14, QStringLiteral("2024-02-01")), 1);
    EXPECT_EQ(check(hDokument, 15, QStringLiteral("2024-02-02")), 1);
    EXPECT_EQ(check(hDokument, 12, QStringLiteral("FZ 2/2024")), 1);
    EXPECT_EQ(OpenDok.DATA, QStringLiteral("20240315"));
    EXPECT_EQ(OpenDok.DATA2, QStringLiteral("20240314"));
    EXPECT_EQ(OpenDok.NUMER2, QStringLiteral("FZ 1/2024"));
    OpenDok.locked = 0;
    OpenDok.dokFlags = 0;
    EXPECT_EQ(check(hDokument, 15, QStringLiteral("2024-02-02")), 0);
    EXPECT_EQ(OpenDok.DATA2, QStringLiteral("20240202"));
}

TEST_F(DokEvents, GoodsListTexts)
{
    const auto text = [](std::int32_t goods, int field) {
        z4go(hTowHurt, goods);
        evntI[2] = static_cast<int16>(field);
        raiseEvent(EVNT_VFIELD_READ, EVSRC_LIST, hTowHurt);
        return evntS[1];
    };
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    EXPECT_EQ(text(ids::goodsService, 39), QStringLiteral("(usługa)"));
    EXPECT_EQ(text(ids::goodsA, 39), QStringLiteral("ilość: \n\r100"));
    EXPECT_EQ(text(ids::goodsA, 57), QStringLiteral("A-100"));
    EXPECT_TRUE(text(ids::goodsA, 44).startsWith(QStringLiteral("Śruba M6\r\n")));
    EXPECT_TRUE(text(ids::goodsA, 44).endsWith(QStringLiteral(" ilość: 100")));
    EXPECT_TRUE(text(ids::goodsA, 40).endsWith(QStringLiteral(" zł")));
}

TEST_F(DokEvents, StockRecordOfAWarehouseThatIsGone)
{
    z4go(hTowMag, 1);
    evntI[2] = 21;
    raise(EVNT_VFIELD_READ, EVSRC_GRID, hTowMag);
    EXPECT_EQ(evntS[1], QStringLiteral("Główny"));
    ASSERT_EQ(z4lockCurrent(hTowMag), 0);
    z4writeStr(QStringLiteral("077"), hTowMag, 2);
    z4flush(hTowMag);
    z4unlock(hTowMag);
    raise(EVNT_VFIELD_READ, EVSRC_GRID, hTowMag);
    EXPECT_EQ(evntS[1], QStringLiteral("?77"));
}

} // namespace
