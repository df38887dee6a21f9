// The documents program's main window in this process over real files: the buttons of
// the open document by kind, state and connection, the status line, the column sets of
// the lines grid, the edit modes by right 32, the menus by rights, the pocket presses,
// the goods panel texts, the arrangement's minima and proportions, and screenshots.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_KIND.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_SAVE.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/SetDruk.h"
#include "programs/Dokument/settings.h"
#include "programs/Dokument/tests/dok_main_window.h"
#include "programs/Dokument/tests/dok_window_fixture.h"

#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_TOWZAP.h"
#include "trade/T3_HIST.h"
#include "trade/T3_MAG.h"
#include "trade/T3_ROZL.h"
#include "trade/T3_VAT.h"
#include "trade/T_TRANS.h"
#include "data/BQ_FMT.h"
#include "data/CB_LOCKS.h"
#include "platform/forms/grid.h"
#include "platform/system/sysclock.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_FP.h"
#include "ui/formseam.h"
#include "ui/MV_CR_KB.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"

#include "data/BQ_DBLIST.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_LL7.h"

#include <string_view>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace {

using forms::Control;

OpenDokRecord doc(const char* kind, const char* state = "Z", int conn = 0)
{
    OpenDokRecord d;
    d.RDOK = QString::fromLatin1(kind);
    d.dokState = QString::fromLatin1(state);
    d.connMode = std::int16_t(conn);
    d.recNo = 5;
    return d;
}

std::set<int> shown(const OpenDokRecord& d, bool reprice = false)
{
    std::set<int> r;
    const auto s = app_DokButtonsShown(d, reprice);
    for (int i = 0; i < 20; ++i)
        if (s[i]) r.insert(i);
    return r;
}

TEST(DokButtons, ByKindStateAndConnection)
{
    struct Case {
        const char* kind;
        const char* state;
        int conn;
        bool saved;
        std::set<int> want;
    };
    const Case cases[] = {
        {"V", "Z", 0, true, {BTN_WZ, BTN_GWAR}}, // an approved invoice not connected yet
        {"V", "S", 0, true, {}}, // a draft invoice makes no WZ
        {"V", "S", 1, true, {BTN_WZ}}, // connected: WZ shows it
        {"G", "Z", 2, true, {BTN_FAKTURA}}, // disconnected receipt: no WZ
        {"W", "Z", 0, true, {BTN_MAINDOK, BTN_ZWROT}},
        {"W", "Z", 1, true, {BTN_MAINDOK}},
        {"W", "S", 0, true, {}},
        {"D", "S", 0, true, {}},
        {"D", "Z", 0, true, {BTN_PZ}},
        {"S", "S", 1, true, {BTN_PZ}},
        {"P", "Z", 1, true, {BTN_MAINDOK, BTN_ZWROT}},
        {"Y", "Z", 1, true, {BTN_MR}},
        {"O", "Z", 0, true, {BTN_MP}},
        {"U", "S", 0, true, {BTN_FAKTURA}},
        {"Z", "S", 1, true, {BTN_WZ}},
    };
    for (const Case& c : cases) {
        OpenDokRecord d = doc(c.kind, c.state, c.conn);
        if (!c.saved) d.recNo = 0;
        EXPECT_EQ(shown(d), c.want) << c.kind << " " << c.state << " " << c.conn;
    }
}

TEST(DokButtons, ProfileSwitchesArchivalRuleAndCorrections)
{
    OpenDokRecord d = doc("W", "Z", 0);
    d.prof.editLines = 1;
    d.prof.canPrint = 1;
    d.prof.kindClass = 3;
    d.prof.issueSlip = 1;
    EXPECT_EQ(shown(d), (std::set<int>{BTN_ZAPISZ, BTN_DRUKUJ, BTN_WYD, BTN_MAINDOK, BTN_ZWROT}));
    EXPECT_EQ(shown(d, true), (std::set<int>{BTN_DRUKUJ, BTN_WYD, BTN_MAINDOK, BTN_ZWROT})); // re-pricing: no save
    d.locked = 1;
    EXPECT_FALSE(shown(d).count(BTN_ZAPISZ));
    // An archival goods issue shows neither DRUKUJ nor WZ/WYD/MAINDOK.
    d.archival = 1;
    EXPECT_EQ(shown(d), (std::set<int>{BTN_ZWROT}));
    OpenDokRecord v = doc("V", "Z", 0);
    v.archival = 1;
    v.prof.canPrint = 1;
    v.prof.kindClass = 1;
    EXPECT_EQ(shown(v), (std::set<int>{BTN_DRUKUJ, BTN_GWAR}));
    // A new correction shows KORZWROT until its first save.
    OpenDokRecord k = doc("A", "S", 1);
    k.isCorrection = true;
    k.recNo = 0;
    EXPECT_EQ(shown(k), (std::set<int>{BTN_KOR, BTN_KORZWROT}));
    k.recNo = 9;
    EXPECT_EQ(shown(k), (std::set<int>{BTN_KOR}));
    OpenDokRecord r = doc("S", "S", 1);
    r.isReturn = true;
    r.recNo = 0;
    EXPECT_EQ(shown(r), (std::set<int>{BTN_PZ, BTN_KORZWROT}));
}

TEST(DokButtons, TheRestOfTheTable)
{
    struct Case {
        const char* kind;
        const char* state;
        int conn;
        std::function<void(OpenDokRecord&)> set;
        std::set<int> want;
    };
    auto none = [](OpenDokRecord&) {};
    const Case cases[] = {
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.canCorrect = 1; }, {BTN_KOREKTA}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.canNew = 1; }, {BTN_NOWY}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.approveTo = QLatin1Char('Z'); }, {BTN_ZATWIERDZ}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.approveTo = QLatin1Char(' '); }, {}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.canDelete = 1; }, {BTN_SKASUJ}},
        {"P", "S", 0, [](OpenDokRecord& d) { d.prof.receiptSlip = 1; }, {BTN_PRZ}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.prof.canPrint = 1; }, {BTN_DRUKUJ}}, // saved
        {"V", "S", 0, [](OpenDokRecord& d) { d.IDF2 = 7; }, {BTN_ZAMOW}},
        {"D", "S", 0, [](OpenDokRecord& d) { d.IDF2 = 7; }, {BTN_ZAMOW}},
        {"W", "S", 0, [](OpenDokRecord& d) { d.IDF2 = 7; }, {}},
        {"V", "S", 0, [](OpenDokRecord& d) { d.corrected = 1; }, {BTN_WHOKOR}},
        {"R", "Z", 0, none, {BTN_WZ, BTN_GWAR}},
        {"G", "Z", 0, [](OpenDokRecord& d) { d.toReceipt = 1; }, {BTN_FAKTURA}}, // to a receipt: no WZ
        {"G", "Z", 1, [](OpenDokRecord& d) { d.toReceipt = 1; }, {BTN_WZ, BTN_FAKTURA}},
        {"J", "Z", 0, none, {BTN_ZWROT}},
        {"H", "Z", 0, none, {BTN_ZWROT}},
        {"H", "S", 0, none, {}},
        {"W", "Z", 2, none, {}}, // disconnected: neither the main document nor a return
        {"P", "Z", 0, [](OpenDokRecord& d) { d.rozlCode = QStringLiteral("G01"); }, {BTN_MAINDOK, BTN_ZWROT}},
        {"P", "Z", 0, [](OpenDokRecord& d) { d.rozlCode = QStringLiteral("F01"); }, {BTN_ZWROT}},
        {"P", "S", 0, [](OpenDokRecord& d) { d.rozlCode = QStringLiteral("P01"); }, {}},
        {"9", "S", 0, none, {BTN_WZ}},
        {"Z", "S", 2, none, {}},
        {"F", "S", 1, none, {BTN_PZ}},
        {"F", "S", 0, none, {}},
        {"Y", "Z", 0, none, {}},
        {"O", "S", 0, none, {}},
        {"I", "S", 0, none, {BTN_FAKTURA}},
        {"T", "S", 1, [](OpenDokRecord& d) { d.isCorrection = true; }, {BTN_KOR}}, // saved: no KORZWROT
        {"F",
         "S",
         1,
         [](OpenDokRecord& d) {
             d.isReturn = true;
             d.recNo = 0;
         },
         {BTN_PZ, BTN_KORZWROT}},
        {"P",
         "Z",
         1,
         [](OpenDokRecord& d) {
             d.archival = 1;
             d.prof.receiptSlip = 1;
             d.prof.canPrint = 1;
             d.prof.kindClass = 2;
         },
         {BTN_DRUKUJ, BTN_ZWROT}}, // archival: no PRZ, PZ or main document; printed outside class 3
    };
    for (const Case& c : cases) {
        OpenDokRecord d = doc(c.kind, c.state, c.conn);
        c.set(d);
        EXPECT_EQ(shown(d), c.want) << c.kind << " " << c.state << " " << c.conn;
    }
}

TEST(DokStatus, Texts)
{
    struct Case {
        std::function<void(OpenDokRecord&)> set;
        bool retail;
        int param;
        const char* want;
    };
    const Case cases[] = {
        {[](OpenDokRecord& d) { d.RDOK = "E"; }, false, 0, ""},
        {[](OpenDokRecord& d) {
             d.RDOK = "V";
             d.prof.kindClass = 1;
             d.nonVat = 1;
             d.locked = 1;
         },
         false, 0, " | nievatowski | zablokowany | ceny hurt. | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "V";
             d.prof.kindClass = 1;
             d.corrected = 1;
             d.locked = 1;
             d.posted = 1;
             d.retailPrices = 1;
         },
         false, 0, " | korygowany | zaksięg. | ceny detal. | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "G";
             d.prof.kindClass = 1;
             d.toReceipt = 1;
             d.fiscalised = 1;
             d.locked = 1;
         },
         true, 0, " | do paragonu | zafisk. | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "O";
             d.retailPrices = 1;
         },
         false, 128, " | ceny detaliczne | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "R";
             d.prof.partyMode = 1;
             d.vatFromGross = 1;
         },
         true, 0, " | wg cen brutto | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "D";
             d.connMode = 1;
         },
         false, 0, " | do dokumentu PZ | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "P";
             d.rozlCode = "F";
             d.TYP = "Z    26"; // character 6: bit 2; character 7: bit 4 and 2
             d.netSalePrices = 1;
         },
         false, 0, " | F faktura po sprzed. | ceny sprz.netto (auto), do 1 zł | "},
        {[](OpenDokRecord& d) {
             d.RDOK = "J";
             d.rozlCode = "G";
             d.TYP = "Z    01";
         },
         false, 0, " | G płatne przy zakupie | ceny sprz.brutto | "},
    };
    for (const Case& c : cases) {
        OpenDokRecord d;
        c.set(d);
        EXPECT_EQ(app_DokStatusText(d, c.retail, c.param), QString::fromUtf8(c.want)) << c.want;
    }
}

TEST(DokColumns, CodesByKindAndReceiptParameters)
{
    struct Case {
        const char* kind;
        std::function<void(OpenDokRecord&)> set;
        bool retail;
        int param;
        int code;
    };
    auto none = [](OpenDokRecord&) {};
    auto gross = [](OpenDokRecord& d) { d.vatFromGross = 1; };
    auto typ = [](const char* t, bool net) {
        return [t, net](OpenDokRecord& d) {
            d.TYP = QString::fromLatin1(t);
            d.netSalePrices = net;
        };
    };
    const Case cases[] = {
        {"V", gross, false, 0, 1},
        {"W", gross, false, 0, 2},
        {"R", none, false, 0, 3},
        {"W", none, false, 0, 4},
        {"O", none, false, 128, 6},
        {"O", none, false, 0, 7},
        {"L", none, false, 0, 7},
        {"Y", none, false, 0, 8},
        {"9", none, false, 0, 11},
        {"M", none, false, 0, 12},
        {"Q", gross, false, 0, 13},
        {"Q", none, false, 0, 14},
        {"N", none, false, 512, 50},
        {"D", none, false, 512, 51},
        {"K", [](OpenDokRecord& d) { d.connState = "-"; }, false, 0, 55},
        {"K", none, false, 512, 57},
        {"S", [](OpenDokRecord& d) { d.connMode = 1; }, false, 0, 52},
        {"S", none, false, 0, 53},
        {"F", none, false, 0, 54},
        {"P", typ("Z    00", false), false, 0, 15}, // purchase price given
        {"P", typ("Z    08", false), false, 0, 25}, // with f bit 8
        {"P", typ("Z    0@", true), false, 0, 135}, // f bit 16, net sale prices
        {"J", typ("Z    20", false), false, 0, 18}, // wholesale price given
        {"J", typ("Z    48", false), false, 512, 226}, // retail given, f bit 8, expiry
        {"J", typ("Z    40", false), false, 0, 17},
        {"P", typ("Z    28", true), true, 0, 116}, // retail profile: bit 8 adds nothing
    };
    for (const Case& c : cases) {
        OpenDokRecord d;
        d.RDOK = QString::fromLatin1(c.kind);
        c.set(d);
        std::vector<DokColumn> cols;
        EXPECT_EQ(app_ColumnSet(d, c.retail, c.param, cols), c.code) << c.kind << " " << d.TYP.toStdString();
        EXPECT_FALSE(cols.empty());
    }
    OpenDokRecord x;
    x.RDOK = QStringLiteral("#");
    std::vector<DokColumn> cols;
    EXPECT_EQ(app_ColumnSet(x, false, 0, cols), 0);
    EXPECT_TRUE(cols.empty());
    // The receipt's own columns in their order.
    OpenDokRecord p;
    p.RDOK = QStringLiteral("P");
    p.TYP = QStringLiteral("Z    00");
    app_ColumnSet(p, false, 0, cols);
    QStringList titles;
    for (const DokColumn& c : cols) titles << c.title;
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral("Ilość|J.m.|Cena zakupu netto|% Marża|Cena brut.hurt.|% Marża d.|Cena brut.detal.|"
                             "War.netto| VAT|War.Vat|W.brutto"));
}

TEST(DokPockets, LowPressMeansTheNextPocket)
{
    EXPECT_EQ(DokTblFrm::pocketForPress(2, 300, 300, 4), 3); // pocket 4 open
    EXPECT_EQ(DokTblFrm::pocketForPress(2, 300, 300, 2), 2); // the open one, right of 105
    EXPECT_EQ(DokTblFrm::pocketForPress(2, 60, 300, 2), 3); // the open one, its left edge
    EXPECT_EQ(DokTblFrm::pocketForPress(2, 300, 200, 4), 2); // the upper part
    EXPECT_EQ(DokTblFrm::pocketForPress(5, 300, 300, 1), 5); // 6 becomes 5
    EXPECT_EQ(DokTblFrm::pocketForPress(0, 300, 300, 1), 1); // 0 becomes 1
}

TEST(DokGoodsPanel, TextsOfServiceStockAndMargin)
{
    DokGoodsFacts g;
    g.unit = QStringLiteral("szt");
    g.physical = Money::fromWhole(5);
    g.available = Money::fromWhole(5);
    g.history = Money::fromWhole(5);
    g.lastPurchase = true;
    g.lastNumber = QStringLiteral("PZ 1/2026");
    g.lastPrice = Money::fromWhole(80);
    g.cena = Money::fromWhole(100);
    g.receiptOpen = true;
    QString t = app_GoodsPanelText(g);
    EXPECT_TRUE(t.contains(QStringLiteral(",  marża 20%"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral(" !!! ")));
    g.history = Money::fromWhole(4);
    t = app_GoodsPanelText(g);
    EXPECT_TRUE(t.contains(QStringLiteral("5  szt !!! 4"))) << t.toStdString();
    g.receiptOpen = false;
    EXPECT_FALSE(app_GoodsPanelText(g).contains(QStringLiteral("marża")));
    g.service = true;
    t = app_GoodsPanelText(g);
    EXPECT_TRUE(t.contains(QStringLiteral("(usługa)  szt")));
    EXPECT_FALSE(t.contains(QStringLiteral(" / "))); // no lots
    EXPECT_FALSE(t.contains(QStringLiteral("PZ 1/2026"))); // no purchase
    EXPECT_EQ(app_GoodsMargin(Money::fromWhole(100), Money::fromWhole(80)), QStringLiteral("20"));
    EXPECT_EQ(app_GoodsMargin(Money::fromWhole(3), Money::fromWhole(1)).left(2), QStringLiteral("66"));
    // Quantities with their unit's decimals and the margin in the suite's number format,
    // whatever the system's locale.
    DokGoodsFacts k;
    k.unit = QStringLiteral("kg");
    k.decimals = 3;
    k.physical = *Money::fromText(u"2.5");
    k.weight = *Money::fromText(u"0.125");
    k.available = *Money::fromText(u"1.25");
    k.history = k.physical;
    k.lastPurchase = true;
    k.lastQuantity = *Money::fromText(u"0.75");
    k.lastPrice = Money::fromWhole(1);
    k.cena = Money::fromWhole(3);
    k.receiptOpen = true;
    t = app_GoodsPanelText(k);
    for (const char* shown : {"2,500 (1,250)  kg", "0,125", "0,750 kg", ",  marża 66,7%"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(shown))) << shown << "\n" << t.toStdString();
    EXPECT_EQ(app_GoodsMargin(Money::fromWhole(100), *Money::fromText(u"100.5")), QStringLiteral("-0,5"));
}

TEST(DokArrangement, MinimaAndProportions)
{
    const int px = forms::Screen::twipsPerPixelX();
    const int frame = 8 * px;
    // Below the minimum width and 5805 twips of height: back to the minimum.
    DokLayout l = app_ComputeLayout(3000, 2000, frame, frame, true, true, false, 540, 600, 345);
    EXPECT_EQ(l.width, frame + 7095 + 600 + 10 * px + 540 + px + 4 * px + 2985);
    EXPECT_EQ(l.height, 5805);
    EXPECT_EQ(l.goodsWidth, 2985);
    EXPECT_EQ(app_ComputeLayout(3000, 2000, frame, frame, true, true, true, 540, 600, 345).height, 7200);
    // A wide window: the goods panel takes a quarter of the inner width.
    l = app_ComputeLayout(15360 + frame, 9000, frame, frame, true, true, false, 540, 600, 345);
    EXPECT_EQ(l.goodsWidth, 15360 / 4);
    // Without the icons the main area is wider by the icon column.
    const DokLayout n = app_ComputeLayout(15360 + frame, 9000, frame, frame, false, true, false, 540, 600, 345);
    EXPECT_EQ(n.mainWidth - l.mainWidth, 540 + px - 3 * px + px);
}

TEST(DokPaymentState, PictureByDueDayAndPaidAmount)
{
    struct Case {
        bool saved;
        double paid, gross;
        int due, today, cell;
    };
    const Case cases[] = {
        {true, 0, 100, 10, 20, 2}, // overdue, nothing paid
        {true, 40, 100, 10, 20, 3}, // overdue, part paid
        {true, 0, 100, 30, 20, 5}, // not yet due
        {true, 0, 100, 20, 20, 5}, // due today
        {true, 0, 100, 0, 20, 5}, // no due day
        {true, 100, 100, 10, 20, -1}, // paid in full
        {false, 0, 100, 10, 20, -1}, // not saved
    };
    for (const Case& c : cases) {
        const Money paid = Money::fromDouble(c.paid).value_or(Money());
        const Money gross = Money::fromDouble(c.gross).value_or(Money());
        EXPECT_EQ(app_PaymentStateCell(c.saved, paid, gross, c.due, c.today), c.cell) << c.paid << " " << c.due;
    }
}

TEST(DokReceiptParameters, TextFromTheWindowsWords)
{
    EXPECT_EQ(app_PzParamsText(2 + 16, 3 + 64 * 6, Money::fromWhole(10)), QStringLiteral("P3610"));
    EXPECT_EQ(app_PzParamsText(4, 0, Money()), QStringLiteral("F000"));
    EXPECT_EQ(app_PzParamsText(17, 2, Money::fromDouble(12.5).value_or(Money())).left(3), QStringLiteral("G20"));
}

class DokWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        dokseam::resetForTests();
        appSettings = AppSettings{};
        a4setAllRights();
        app_ResetColumnCodeForTests();
        app_TowPanelResetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        dokInstall([] {});
        ASSERT_NE(dbEngine, nullptr);
        ASSERT_TRUE(doktest::openAllTables());
        mainWindowCreate();
        mainWindow().load();
    }
    void TearDown() override
    {
        doktest::closeWindowWorkstation();
        forms::testing::processEvents();
    }
};

// A press on a pocket's picture, at its place on the window, opens the pocket it means: the
// lower part of a pocket means the next one (unless it is the open pocket's, away from its
// left edge), the first pocket means the second; the release opens nothing else.
TEST_F(DokWindow, APressOnAPocketOpensThePocketItMeans)
{
    DokTblFrm& w = mainWindow();
    w.move(0, 0, 15360, 9600);
    w.show(0);
    app_ArrangeWindow();
    forms::testing::settle();
    forms::testing::FormDriver d(w);
    struct Case {
        int open, pressed;
        bool low;
        int opened;
    };
    const Case cases[] = {{4, 2, true, 3}, {4, 2, false, 2}, {2, 2, true, 2}, {4, 5, true, 5}, {3, 0, false, 1}};
    for (const Case& c : cases) {
        fp7openPocket(*w.FunPocket[c.open]);
        forms::testing::settle();
        ASSERT_EQ(fp7current(), c.open);
        const int h = w.FunPocket[c.pressed]->height() / forms::Screen::twipsPerPixelY();
        d.clickAt(d.placeOf(QStringLiteral("FunPocket"), c.pressed, QPoint(20, c.low ? h - 3 : 3)));
        forms::testing::settle();
        EXPECT_EQ(fp7current(), c.opened) << c.open << " " << c.pressed << (c.low ? " low" : " high");
    }
}

// The window comes back in the state it was left in: maximised as maximised, normal and
// minimised as normal.
TEST_F(DokWindow, ComesBackInTheStateItWasLeftIn)
{
    const std::pair<int, int> cases[] = {{2, 2}, {0, 0}, {1, 0}};
    for (const auto& [style, state] : cases) {
        mainWindowDestroyForTests();
        fl4.winStyle = style;
        mainWindowCreate();
        mainWindow().load();
        mainWindow().show(0);
        forms::testing::settle();
        EXPECT_EQ(mainWindow().windowState(), state) << style;
    }
    fl4.winStyle = 0;
}

TEST_F(DokWindow, MenusByRightsAndAutoDokument)
{
    DokTblFrm& w = mainWindow();
    a4User.USERACCESS[6 - 1] = QLatin1Char('0');
    appSettings.AutoDokument = 1024;
    app_ApplyRights();
    EXPECT_FALSE(w.mnuView->visible());
    EXPECT_FALSE(w.mnuPrint->visible());
    EXPECT_FALSE(w.mnuLine1->visible());
    EXPECT_TRUE(w.mnuZamknij->visible());
    EXPECT_FALSE(w.mnuGen->visible());
    EXPECT_FALSE(w.mnuInneDok->visible()); // nothing fills the submenu
    EXPECT_EQ(appSettings.AutoDokument, 3072);
}

TEST_F(DokWindow, EditModesByRight32AndUnknownKind)
{
    OpenDok = OpenDokRecord{};
    OpenDok.RDOK = QStringLiteral("V");
    OpenDok.prof.kindClass = 1;
    app_SetupLinesArea(1);
    EXPECT_EQ(dbFldFlags(hTowDok, 37), 32);
    EXPECT_EQ(dbFldFlags(hTowDok, 36), 32);
    EXPECT_EQ(dbFldFlags(hTowDok, 31), 16);
    a4User.USERACCESS[32 - 1] = QLatin1Char('0');
    app_SetupLinesArea(1);
    EXPECT_EQ(dbFldFlags(hTowDok, 37), 16);
    EXPECT_EQ(dbFldFlags(hTowDok, 36), 16);
    OpenDok.prof.kindClass = 3;
    OpenDok.RDOK = QStringLiteral("W");
    OpenDok.prof.costPrices = 1;
    app_SetupLinesArea(1);
    EXPECT_EQ(dbFldFlags(hTowDok, 36), 0); // not a sales document: the right is not needed
    // A kind without a column set: the message and code 0; the same code again: unchanged.
    OpenDok.RDOK = QStringLiteral("#");
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(app_TableLayout(), -1);
    EXPECT_EQ(app_LastColumnCode(), 0);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("app_TableLayout: brak definicji tabeli dla dokumentu: #"));
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(app_TableLayout(), 0);
}

TEST_F(DokWindow, GoodsMinus1000EmptiesThePanelAndNarrowWindowComesBack)
{
    DokTblFrm& w = mainWindow();
    w.show(0);
    dokGoodsPanelShown = true;
    app_TowPanel(QString(), -1000, 1);
    EXPECT_FALSE(w.InfoButton[1]->visible());
    EXPECT_FALSE(w.TowData->visible());
    EXPECT_EQ(app_TowPanelGoods(), -2);
    w.move(0, 0, 3000, 2000);
    app_ArrangeWindow();
    EXPECT_GE(w.width(), 7095 + 2985);
    EXPECT_GE(w.height(), 5805);
}

TEST_F(DokWindow, IconColumnMovesWithTheRightButton)
{
    DokTblFrm& w = mainWindow();
    app_DefIcons();
    w.wireFastIcons();
    Control* icon0 = w.control(QStringLiteral("FastIcon"), 0);
    Control* icon1 = w.control(QStringLiteral("FastIcon"), 1);
    ASSERT_TRUE(icon0 && icon1);
    const int top0 = icon0->top(), top1 = icon1->top();
    icon1->onMouseMove(1, 0, 10, 100); // the left button moves nothing
    icon1->onMouseMove(1, 0, 10, 400);
    EXPECT_EQ(icon1->top(), top1);
    icon1->onMouseMove(2, 0, 10, 100); // the drag starts
    EXPECT_EQ(icon1->top(), top1);
    icon1->onMouseMove(2, 0, 10, 400); // 300 twips down: the whole column follows
    EXPECT_EQ(icon1->top(), top1 + 300);
    EXPECT_EQ(icon0->top(), top0 + 300);
    icon1->onMouseMove(2, 0, 10, 250); // inside the moved icon: 150 further down
    EXPECT_EQ(icon0->top(), top0 + 450);
    icon1->onMouseUp(2, 0, 10, 250);
    const int after = icon0->top();
    icon1->onMouseMove(2, 0, 10, 900); // a new drag starts where the cursor is
    EXPECT_EQ(icon0->top(), after);
}

TEST_F(DokWindow, ReceiptParametersOfTheOpenReceiptAndCancel)
{
    cr7init(19);
    kb7init(19);
    fr7seam::enable();
    OpenDok = OpenDokRecord{};
    OpenDok.RDOK = QStringLiteral("P");
    OpenDok.rozlCode = QStringLiteral("F26");
    OpenDok.TYP = QStringLiteral("Z   F26");
    OpenDok.pzParams = 1;
    OpenDok.netSalePrices = 0;
    OpenDok.RABAT = Money::fromWhole(10);
    QStringList looked;
    fr7seam::onShown(
        [&looked](forms::Form& f) { looked << f.caption() << f.get<forms::TextBox>(QStringLiteral("Marza"))->text(); });
    fr7seam::step(QStringLiteral("AskPz command =OK"));
    std::int32_t group = 0;
    std::int16_t net = 7;
    EXPECT_EQ(app_AskPzParams(2, group, net), QStringLiteral("F3610"));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(net, 0);
    EXPECT_EQ(looked, QStringList({QStringLiteral("Zmiana parametów przyjęcia towaru"), QStringLiteral("10,00")}));
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("AskPz command =ANULUJ"));
    EXPECT_TRUE(app_AskPzParams(1, group, net).isEmpty());
    fr7seam::step(QStringLiteral("AskPz command =OK"));
    EXPECT_TRUE(app_AskPzParams(0, group, net).isEmpty()); // only shown
    fr7seam::disable();
}

// The window as the start prepares it, over a data set with documents saved by the
// engine: each document loaded and shown as the user sees it, saved as a screenshot.
class DokWindowDocs : public DokWindow {
protected:
    void SetUp() override
    {
        sysclock::setNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
        DokWindow::SetUp();
        ASSERT_NE(savescene::startSaving(), 0);
        tradetest::seedAll();
        // The shared data the start loads: VAT rates, valuation and settlement orders.
        vat4Load();
        his4LoadFifoLifo();
        mag4SetOrder(true);
        roz4LoadOrder();
        savescene::linkCounters();
        appSettings.ParamRoboczeProgramu = 0;
        app_SettingsToEngine(); // as the start hands them over
        dokProgram.curMag = tradetest::ids::magMain;
        fp7resetForTests();
        prepareWindow();
    }
    void TearDown() override
    {
        tr4resetForTests();
        DokWindow::TearDown();
        sysclock::useRealTime();
    }

    // The window's part of the start: keys, pictures, declarations, the bound form, the
    // two grids, the kind buttons and the goods panel's captions.
    void prepareWindow()
    {
        DokTblFrm& w = mainWindow();
        c7init(6);
        kb7initKeys();
        cr7init(19);
        kb7init(19);
        app_DefIcons();
        app_DefButtons();
        w.wireFastIcons();
        cr7formLoad(w);
        kb7formLoad(w);
        fbm7setPictureFolder(QString());
        fbm7load();
        app_LoadPictures();
        app_DefRanges();
        app_DefFilters();
        app_DefFields();
        app_DefColumns();
        app_DefLists();
        c7formLoad(w);
        doktest::paintLineGrids(w);
        app_BuildKindButtons();
        app_SetGoodsLabels();
        app_ApplyRights();
        w.move(0, 0, 15360, 9600);
        w.show(0);
        app_ArrangeWindow();
    }

    struct Line {
        std::int32_t goods;
        double qty, price;
    };
    // A document of the kind saved by the engine (approved when asked): its record.
    std::int32_t saved(const char* kind, std::int32_t party, std::initializer_list<Line> lines, std::int32_t pay,
                       bool approve, const char* due = "20240301")
    {
        savescene::newDocument(QString::fromLatin1(kind), party);
        // A receipt carries the supplier's number, which its purchase document takes.
        if (std::string_view(kind) == "P") OpenDok.NUMER2 = QStringLiteral("FZ/3/2024");
        for (const Line& l : lines) savescene::addLine(l.goods, l.qty, l.price);
        DokFormValues f = savescene::formOf(pay);
        f.CDATAP = QString::number(fm4dateValue(QString::fromLatin1(due)));
        EXPECT_EQ(zap4Save(f, approve), 0) << kind;
        return OpenDok.recNo;
    }

    // The open document shown: the window set up for it, its header, lines, totals and
    // the goods panel on the first line's goods item.
    // The kind's pocket opened and its tab chosen, as the kind selection does.
    void openKindPocket()
    {
        DokTblFrm& w = mainWindow();
        for (int p = 1; p <= 5; ++p)
            for (int t = 1; t <= 12; ++t)
                if (dokKindCells[p][t].kind == OpenDok.RDOK) {
                    // The tab of the open document's kind, selected as the program does
                    // for a document it made: the document stays.
                    dokPocketTab[p] = t;
                    app_DrawPocketTabs(p);
                    dokKind.kindGuard = true;
                    fp7openPocket(*w.FunPocket[p]);
                    fp7selectTab(*w.funSel[t]);
                    dokKind.kindGuard = false;
                }
    }
    void showOpen()
    {
        openKindPocket();
        app_SetupDokForm(1);
        if (OpenDok.recNo > 0)
            c7readRow(1, hDokument, OpenDok.recNo);
        else
            c7clearRecord(1, hDokument);
        if (OpenDok.prof.partyMode == 1 && OpenDok.partyRecNo > 0) {
            c7readRow(1, hOsoby, OpenDok.partyRecNo);
        } else {
            c7clearRecord(1, hOsoby); // no contractor: the area empty
        }
        app_SetupHeader();
        app_ReadLines();
        app_ShowSums();
        const std::int32_t goods = dokLines.count > 0 ? dokLines[1].IDT : 0;
        app_TowPanel(QString(), -1000, 1); // another document: the panel drawn afresh
        app_TowPanel(QString(), goods, OpenDok.IDM > 0 ? OpenDok.IDM : tradetest::ids::magMain);
        app_ArrangeWindow();
        forms::testing::settle();
    }
    // A saved document loaded as the window loads it, then its goods panel.
    void show(std::int32_t rec)
    {
        ASSERT_EQ(app_LoadDok(rec), 0);
        openKindPocket();
        const std::int32_t goods = dokLines.count > 0 ? dokLines[1].IDT : 0;
        app_TowPanel(QString(), -1000, 1);
        app_TowPanel(QString(), goods, OpenDok.IDM > 0 ? OpenDok.IDM : tradetest::ids::magMain);
        app_ArrangeWindow();
        forms::testing::settle();
    }
    QString shot(const char* name)
    {
        const QString path = forms::testing::saveScreenshot(mainWindow(), QString::fromLatin1(name));
        EXPECT_FALSE(path.isEmpty()) << name;
        return path;
    }
    // The texts of the lines grid's row (1 = the first line), column by column.
    QStringList rowTexts(int row) { return doktest::lineRowTexts(mainWindow(), row); }
};

TEST_F(DokWindowDocs, DocumentsMadeByTheEngine)
{
    using namespace tradetest;
    DokTblFrm& w = mainWindow();
    // Every command button and fast icon shown has its picture.
    for (Control* c : w.controlArray(QStringLiteral("FastIcon")))
        if (c->visible()) { EXPECT_GE(kbfshownCell(*c), 0) << c->tag().toStdString(); }
    for (int i = 0; i < 20; ++i) EXPECT_GE(kbfshownCell(*w.control(QStringLiteral("FastButton"), i)), 0) << i;

    const std::int32_t invoice
        = saved("V", ids::client, {{ids::goodsA, 10, 0.50}, {ids::goodsB, 25, 0.20}, {ids::goodsService, 1, 100}},
                savescene::payTransfer, true);
    show(invoice);
    EXPECT_EQ(app_LastColumnCode(), 3);
    EXPECT_EQ(g4colCount(dokLinesTable), 12);
    const QStringList first = rowTexts(1);
    EXPECT_TRUE(first.contains(QStringLiteral("A-100"))) << first.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Śruba M6")));
    EXPECT_TRUE(rowTexts(3).contains(QStringLiteral("Montaż")));
    EXPECT_EQ(w.SumaN[0]->caption(), fm4money(fmValue(Money::fromWhole(110))));
    EXPECT_TRUE(w.TowInfo->caption().startsWith(QStringLiteral("Śruba M6")));
    EXPECT_TRUE(w.c7Image0->visible()); // due on 1 March, nothing paid
    EXPECT_TRUE(w.DBText[1]->text().startsWith(QStringLiteral("Przedsiębiorstwo Handlowe")));
    shot("dokument_window_invoice");
    // At 15360 twips the goods name gives up width so that all twelve columns and a
    // vertical scroll bar fit in the grid; a wide window gives it back its 2220.
    const auto columnsRight = [&w] {
        forms::Grid* g = w.DTable[1];
        int right = 0;
        for (int c = 0; c <= g4colCount(dokLinesTable); ++c) right += g->colWidth(c) + forms::Screen::twipsPerPixelX();
        return right;
    };
    const int nameCol = g4fieldCol(dokLinesTable, 33);
    EXPECT_LE(columnsRight() + 19 * forms::Screen::twipsPerPixelX(), w.DTable[1]->width());
    EXPECT_LT(w.DTable[1]->colWidth(nameCol), 2220);
    EXPECT_GE(w.DTable[1]->colWidth(nameCol), 1200);
    // A wider window: the name takes the width the other columns leave free.
    w.move(0, 0, 19200, 9600);
    app_ArrangeWindow();
    EXPECT_GT(w.DTable[1]->colWidth(nameCol), 2220);
    EXPECT_LE(columnsRight() + 19 * forms::Screen::twipsPerPixelX(), w.DTable[1]->width());
    EXPECT_GE(columnsRight() + 24 * forms::Screen::twipsPerPixelX(), w.DTable[1]->width());
    w.move(0, 0, 15360, 9600);
    app_ArrangeWindow();

    show(saved("G", 0, {{ids::goodsA, 4, 0.61}, {ids::goodsB, 6, 0.24}}, savescene::payCash, true));
    shot("dokument_window_receipt");

    show(saved("O", ids::magShop, {{ids::goodsA, 4, 0.50}, {ids::goodsB, 2, 0.20}}, 0, false));
    EXPECT_FALSE(w.DBText[0]->visible()); // no short name, group and NIP for a warehouse
    EXPECT_FALSE(w.DBText[7]->visible());
    // The target warehouse in the contractor block: its name, number and address.
    EXPECT_EQ(w.DBText[1]->text(), QStringLiteral("Sklep"));
    EXPECT_EQ(w.DBText[8]->text().trimmed(), QStringLiteral("2")); // INDEKS
    shot("dokument_window_transfer");

    show(saved("P", ids::supplier, {{ids::goodsA, 50, 0.40}, {ids::goodsB, 80, 0.15}}, savescene::payTransfer, true,
               "20240401"));
    // The goods panel on goods A: its stock and the last purchase, this receipt (the
    // receipt gave no sale prices, so the card keeps its own: 0,50 over 0,40, a margin of
    // 20%).
    const QString panel = w.TowData->caption();
    EXPECT_TRUE(
        panel.contains(QStringLiteral("PZ 1/1/2024  (15.03.2024)\r\nKowalski\r\n50 szt.   mag. 1,  marża 20%\r\n")))
        << panel.toStdString();
    // 100 seeded and 50 received, less the 10 and 4 that the invoice's and the till
    // receipt's connected issues took.
    EXPECT_TRUE(panel.contains(QStringLiteral("136 (132)  szt."))) << panel.toStdString();
    shot("dokument_window_receipt_pz");

    // A correction of the invoice: its lines below, the invoice's lines above.
    ASSERT_EQ(dok__Load(invoice), 0);
    const std::int32_t invoiceId = OpenDok.IDF;
    savescene::newDocument(QStringLiteral("A"), ids::client);
    dok__SetOsoba(ids::client);
    OpenDok.connMode = 1;
    OpenDok.srcKind = QStringLiteral("V");
    ASSERT_EQ(tow__LoadLines(invoiceId, QStringLiteral("V")), 0);
    savescene::addLine(ids::goodsA, -2, 0.50).JEDNOSTKA = 1;
    showOpen();
    app_ReadLines();
    forms::testing::settle();
    EXPECT_TRUE(w.DTable[2]->visible());
    EXPECT_TRUE(w.DTable[1]->top() > w.DTable[2]->top());
    // The markers beside the grids: the corrected document's lines and the correction's.
    for (int i : {0, 1}) {
        EXPECT_TRUE(w.KorygImage[i]->visible()) << i;
        EXPECT_FALSE(w.KorygImage[i]->picture().isNull()) << i;
        EXPECT_LT(w.KorygImage[i]->left() + w.KorygImage[i]->width(), w.DTable[1]->left() + 1);
    }
    EXPECT_EQ(w.KorygImage[1]->top(), w.DTable[2]->top() + forms::Screen::twipsPerPixelY());
    EXPECT_EQ(w.KorygImage[0]->top(), w.DTable[1]->top());
    shot("dokument_window_correction");

    app_SetDokMode(-1);
    forms::testing::settle();
    shot("dokument_window_list");
    show(invoice);
    w.move(0, 0, 3000, 3000);
    app_ArrangeWindow();
    forms::testing::settle();
    EXPECT_GE(w.width(), 7095 + 2985);
    // Every command button and fast icon shown stands inside the window, and the grid
    // keeps room for its lines.
    for (const char* name : {"FastButton", "FastIcon"})
        for (Control* c : w.controlArray(QString::fromLatin1(name)))
            if (c->visible()) { EXPECT_LE(c->top() + c->height(), w.scaleHeight()) << c->tag().toStdString(); }
    EXPECT_GE(w.DTable[1]->height(), 5 * 225);
    shot("dokument_window_narrow");

    // A new goods item typed on the document, without a number: the next of its group.
    cr7init(19);
    kb7init(19);
    fr7seam::enable();
    QString typedName = QStringLiteral("Klej montażowy"), typedNumber;
    fr7seam::onShown([](forms::Form& f) { forms::testing::saveScreenshot(f, QStringLiteral("dokument_nowytow")); });
    fr7seam::step(QStringLiteral("NowyTow command =OK"));
    EXPECT_EQ(app_NewTow(typedName, typedNumber), -1);
    EXPECT_EQ(typedName, QStringLiteral("Klej montażowy"));
    EXPECT_FALSE(typedNumber.isEmpty());
    fr7seam::onShown(nullptr);
    fr7seam::step(QStringLiteral("NowyTow command =ANULUJ"));
    QString other = QStringLiteral("Taśma"), otherNumber;
    EXPECT_EQ(app_NewTow(other, otherNumber), 0);
    fr7seam::disable();

    ServiceFrm service;
    service.DokInfo->setText(QStringLiteral("Informacja o dokumencie FV 1/2024\r\nNumer rekordu 1\r\nIDF= 1          "
                                            "IDF2=0\r\nRDok: V           Typ: VZ"));
    service.show(0);
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(service, QStringLiteral("dokument_service")).isEmpty());
}

// A click into the issue date while the supplier's number is being typed ends the number's
// editor: the number stays as typed, the caret goes into the date and what is typed next
// is the date's.
TEST_F(DokWindowDocs, AClickIntoTheDateWhileTheNumberIsTyped)
{
    using namespace tradetest;
    show(saved("P", ids::supplier, {{ids::goodsA, 10, 0.50}}, savescene::payTransfer, false));
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AskPz command =OK")); // the new receipt's parameters
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    fr7seam::disable();
    ASSERT_EQ(OpenDok.RDOK, QStringLiteral("P"));
    app_ShowGoodsPanel(true); // as the demo's wide screen shows it
    forms::testing::settle();
    DokTblFrm& w = mainWindow();
    ASSERT_TRUE(w.DBText[12]->visible());
    ASSERT_TRUE(w.DBMEdit[2]->visible());
    forms::testing::FormDriver d(w);
    // Keys go where the focus is, as the keyboard's do.
    const auto typeHere = [](const QString& text) {
        for (QChar ch : text) {
            QWidget* f = QApplication::focusWidget();
            ASSERT_NE(f, nullptr);
            const Qt::Key k = ch == QLatin1Char('/') ? Qt::Key_Slash : Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, f, k, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, f, k, QString(ch), Qt::NoModifier);
            forms::testing::processEvents();
        }
    };
    d.clickAt(d.placeOf(QStringLiteral("DBText"), 12));
    forms::testing::processEvents();
    ASSERT_EQ(w.activeControl(), w.DBText[12]);
    w.DBText[12]->setSelStart(0);
    w.DBText[12]->setSelLength(int(w.DBText[12]->text().size()));
    typeHere(QStringLiteral("fk/2026/2"));
    d.clickAt(d.placeOf(QStringLiteral("DBMEdit"), 2));
    forms::testing::processEvents();
    EXPECT_EQ(w.activeControl(), w.DBMEdit[2]);
    typeHere(QStringLiteral("22122026"));
    EXPECT_EQ(w.DBText[12]->text(), QStringLiteral("fk/2026/2"));
    EXPECT_EQ(OpenDok.NUMER2, QStringLiteral("fk/2026/2"));
    EXPECT_TRUE(w.DBMEdit[2]->text().startsWith(QStringLiteral("22"))) << w.DBMEdit[2]->text().toStdString();
}

// Loading a document of another kind selects that kind's pocket and tab for the document
// without a new document and without setting the document list to that kind: the list
// keeps its title and filter.
// The status row names the document's warehouse by its number; a double click at its place
// changes the warehouse as "Zmiana magazynu" does: the caret goes into the warehouse field.
TEST_F(DokWindowDocs, TheWarehouseLabelChangesTheWarehouseOnADoubleClick)
{
    using namespace tradetest;
    show(saved("P", ids::supplier, {{ids::goodsA, 10, 0.50}}, savescene::payTransfer, false));
    fr7seam::enable();
    fr7seam::step(QStringLiteral("AskPz command =OK")); // the new receipt's parameters
    ASSERT_EQ(app_Command(QStringLiteral("NOWY")), 0);
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    fr7seam::disable();
    forms::testing::settle();
    DokTblFrm& w = mainWindow();
    ASSERT_TRUE(w.DBLabel[3]->visible());
    EXPECT_EQ(w.DBLabel[3]->caption(), QStringLiteral("Mag. 1"));
    forms::testing::FormDriver d(w);
    const QPoint at = d.placeOf(QStringLiteral("DBLabel"), 3);
    d.clickAt(at);
    EXPECT_NE(w.activeControl(), w.DBText[11]); // one click changes nothing
    QTest::mouseDClick(w.window()->childAt(at), Qt::LeftButton, Qt::NoModifier,
                       w.window()->childAt(at)->mapFrom(w.window(), at));
    forms::testing::processEvents();
    EXPECT_EQ(w.activeControl(), w.DBText[11]);
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("dokument_warehouse_label")).isEmpty());
}

TEST_F(DokWindowDocs, LoadingADocumentOfAnotherKindKeepsTheList)
{
    using namespace tradetest;
    const std::int32_t receipt = saved("P", ids::supplier, {{ids::goodsA, 10, 0.50}}, savescene::payTransfer, false);
    show(saved("V", ids::client, {{ids::goodsA, 1, 0.50}}, savescene::payTransfer, false));
    ASSERT_EQ(app_SelectKind(QStringLiteral("V")), 0);
    const QString title = fnd__ListTitle();
    z4setFilterExpr(hDokument, QStringLiteral("IDDK>0"));
    ASSERT_EQ(app_LoadDok(receipt), 0);
    forms::testing::settle();
    EXPECT_EQ(OpenDok.recNo, receipt);
    EXPECT_EQ(OpenDok.RDOK, QStringLiteral("P"));
    EXPECT_EQ(fnd__ListTitle(), title);
    EXPECT_EQ(z4getFilterExpr(hDokument), QStringLiteral("IDDK>0"));
    z4setFilterExpr(hDokument, QString());
}

// Editing the goods item of the open document from the goods panel: the window shows its
// card with the name and number locked; OK writes the card and the document's lines of
// that goods item take the new weight, Cancel writes nothing, and without right 54
// (editing goods) no window opens.
TEST_F(DokWindowDocs, EditTowWritesTheCardAndRefreshesTheLines)
{
    using namespace tradetest;
    show(saved("V", ids::client, {{ids::goodsA, 10, 0.50}, {ids::goodsB, 25, 0.20}}, savescene::payTransfer, true));
    ASSERT_TRUE(mainWindow().TowInfo->caption().startsWith(QStringLiteral("Śruba M6")));
    const auto cardWeight = [] {
        EXPECT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, ids::goodsA)), 0);
        return Money::fromDouble(z4readDouble(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("WAGA"))))
            .value_or(Money());
    };
    const Money quarter = Money::fromDouble(0.25).value_or(Money());
    ASSERT_NE(cardWeight(), quarter);

    struct Look {
        QString caption, name, weight;
        bool nameEnabled = true, numberEnabled = true;
    } look;
    const auto box
        = [](forms::Form& f, int i) { return dynamic_cast<forms::TextBox*>(f.control(QStringLiteral("DbText"), i)); };
    QString typed = QStringLiteral("0,25");
    fr7seam::enable();
    fr7seam::onShown([&](forms::Form& f) {
        look.caption = f.caption();
        look.name = box(f, 0)->text();
        look.nameEnabled = box(f, 0)->enabled();
        look.numberEnabled = box(f, 1)->enabled();
        look.weight = box(f, 9)->text();
        box(f, 9)->setText(typed);
    });
    fr7seam::step(QStringLiteral("NowyTow command =OK"));
    EXPECT_EQ(app_EditTow(), 0);
    EXPECT_EQ(look.caption, QStringLiteral("Edycja danych towaru/usługi"));
    EXPECT_EQ(look.name.trimmed(), QStringLiteral("Śruba M6"));
    EXPECT_FALSE(look.nameEnabled);
    EXPECT_FALSE(look.numberEnabled);
    EXPECT_EQ(cardWeight(), quarter);
    ASSERT_GE(dokLines.count, 2);
    EXPECT_EQ(dokLines[1].WAGA, quarter); // the line of goods A from its card
    EXPECT_NE(dokLines[2].WAGA, quarter); // goods B untouched
    EXPECT_TRUE(mainWindow().TowInfo->caption().startsWith(QStringLiteral("Śruba M6"))); // drawn again

    typed = QStringLiteral("9");
    fr7seam::step(QStringLiteral("NowyTow command =ANULUJ"));
    EXPECT_EQ(app_EditTow(), 0);
    EXPECT_EQ(cardWeight(), quarter);
    EXPECT_EQ(dokLines[1].WAGA, quarter);

    const std::size_t windows = fr7seam::shown().size();
    a4User.USERACCESS[54 - 1] = QLatin1Char('0');
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(app_EditTow(), 0);
    EXPECT_EQ(fr7seam::shown().size(), windows);
    ASSERT_FALSE(ib7seam::boxes().empty()); // the missing right said
    EXPECT_TRUE(ib7seam::boxes().back().title.contains(QStringLiteral("edycji danych towaru")));
    fr7seam::onShown(nullptr);
    fr7seam::disable();
}

} // namespace

namespace {

// The service repairs of a saved, approved receipt whose line, lot, stock and stored totals
// were put wrong behind the program's back: the recount puts the line's kind, date,
// warehouse and movement mark, the lot's quantity and the stock right again; the totals'
// recompute stores the lines' totals, so that the technical information no longer warns.
TEST_F(DokWindowDocs, ServiceRepairsPutASavedReceiptRight)
{
    using namespace tradetest;
    // Goods A starts with no stock anywhere, so that its stock, history and lots are all
    // the receipt's.
    for (std::int32_t mag : {ids::magMain, ids::magShop, ids::magStocktaking}) {
        ASSERT_EQ(z4seek(hTowMag, QStringLiteral("TmIDT"), dbf4keyTmIDT(fl4.branchId, ids::goodsA, mag)), 0);
        z4writeDouble(0.0, hTowMag, 4);
        z4writeDouble(0.0, hTowMag, 5);
        z4flush(hTowMag);
    }
    const std::int32_t pz
        = saved("P", ids::supplier, {{ids::goodsA, 50, 0.40}}, savescene::payTransfer, true, "20240401");
    show(pz);
    const savescene::Stock stock = savescene::stockOf(ids::goodsA, ids::magMain);
    enum : int { TD_IDM = 5, TD_CDATA = 6, TD_RDOK = 13, TD_PM = 14 };
    ASSERT_EQ(z4seek(hTowDok, QStringLiteral("TDokIdf"), dbf4keyTDokIdf(OpenDok.IDLAN, OpenDok.IDF, 1, QString())), 0);
    const std::int32_t line = z4recNo(hTowDok);
    auto lineFields = [&] {
        z4go(hTowDok, line);
        QStringList r;
        for (int f : {TD_IDM, TD_CDATA, TD_RDOK, TD_PM}) r << z4readChars(hTowDok, f);
        return r;
    };
    const QStringList rightLine = lineFields();
    EXPECT_EQ(rightLine[2].trimmed(), QStringLiteral("P"));
    EXPECT_EQ(rightLine[3].trimmed(), QStringLiteral("+H"));
    z4go(hTowDok, line);
    z4writeLong(ids::magShop, hTowDok, TD_IDM);
    z4writeDate(QStringLiteral("20200101"), hTowDok, TD_CDATA);
    z4writeStr(QStringLiteral("X"), hTowDok, TD_RDOK);
    z4writeStr(QString(), hTowDok, TD_PM);
    z4flush(hTowDok);
    ASSERT_NE(lineFields(), rightLine);
    const QString lotKey = OpenDok.IDLAN + QStringLiteral("%1").arg(OpenDok.IDF, 7, 10, QLatin1Char('0'));
    ASSERT_EQ(z4seek(hTowPz, QStringLiteral("TPzIDF"), lotKey), 0);
    const std::int32_t lot = z4recNo(hTowPz);
    z4writeDouble(1.0, hTowPz, 11);
    z4flush(hTowPz);
    ASSERT_EQ(z4seek(hTowMag, QStringLiteral("TmIDT"), dbf4keyTmIDT(OpenDok.IDLAN, ids::goodsA, ids::magMain)), 0);
    z4writeDouble(z4readDouble(hTowMag, 4) + 7, hTowMag, 4);
    z4writeDouble(z4readDouble(hTowMag, 5) + 7, hTowMag, 5);
    z4flush(hTowMag);
    ASSERT_NE(savescene::stockOf(ids::goodsA, ids::magMain), stock);

    ib7seam::clearBoxes();
    app_ServiceRepair(0);
    EXPECT_EQ(lineFields(), rightLine);
    ASSERT_EQ(z4go(hTowPz, lot), 0);
    EXPECT_EQ(z4readDouble(hTowPz, 11), 50.0);
    EXPECT_EQ(savescene::stockOf(ids::goodsA, ids::magMain), stock);
    // Only the notice, nothing the engine had to tell.
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes().front().title, QStringLiteral("Trwa przeliczanie stanów towarów z dokumentu..."));

    // The stored gross total is the save form's (23 %), not the lines' (22 %: 50 x 0,40 net
    // gives 24,40 gross): recomputed from the lines and the information shown again
    // without the warning.
    ASSERT_EQ(z4go(hDokument, pz), 0);
    ASSERT_EQ(z4readDouble(hDokument, 17), 24.6);
    fr7seam::enable();
    QString info;
    // The second operation chosen in the window's list and "&Wykonaj" clicked at its place.
    fr7seam::onShown([&info](forms::Form& f) {
        forms::testing::FormDriver d(f);
        d.keyCode(QStringLiteral("OpList"), -1, 40);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
        info = f.get<forms::TextBox>(QStringLiteral("DokInfo"))->text();
    });
    fr7seam::step(QStringLiteral("ServiceFrm click Key(0)"));
    app_ShowDokInfo();
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
    fr7seam::onShown(nullptr);
    fr7seam::disable();
    ASSERT_EQ(z4go(hDokument, pz), 0);
    EXPECT_EQ(z4readDouble(hDokument, 17), 24.4);
    EXPECT_EQ(z4readDouble(hDokument, 16), 20.0);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Informacja o dokumencie "))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("niepoprawna"))) << info.toStdString();

    // A kind without totals is refused with its message.
    OpenDok.prof.totalsMode = 0;
    ib7seam::clearBoxes();
    ib7seam::setDefault(IB7_OK);
    app_ServiceRepair(1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("Dla tego dokumentu możliwość przeliczenia wartości nie została przewidziana."));
}

} // namespace
