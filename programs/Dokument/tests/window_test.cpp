// The documents program's main window in this process over real files: the buttons of
// the open document by kind, state and connection, the status line, the column sets of
// the lines grid, the edit modes by right 32, the menus by rights, the pocket presses,
// the goods panel texts, the arrangement's minima and proportions, and screenshots.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_FORM.h"
#include "programs/Dokument/DOK_LINES.h"
#include "programs/Dokument/DOK_TOWP.h"
#include "programs/Dokument/MVTblFrm.h"
#include "programs/Dokument/later_parts.h"
#include "programs/Dokument/settings.h"

#include "trade/tests/trade_fixture.h"

#include "data/BQ_DBLIST.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_ICONS.h"
#include "ui/T_ACCESS.h"
#include "views/MV_LL7.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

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
    EXPECT_EQ(MVTblFrm::pocketForPress(2, 300, 300, 4), 3); // pocket 4 open
    EXPECT_EQ(MVTblFrm::pocketForPress(2, 300, 300, 2), 2); // the open one, right of 105
    EXPECT_EQ(MVTblFrm::pocketForPress(2, 60, 300, 2), 3); // the open one, its left edge
    EXPECT_EQ(MVTblFrm::pocketForPress(2, 300, 200, 4), 2); // the upper part
    EXPECT_EQ(MVTblFrm::pocketForPress(5, 300, 300, 1), 5); // 6 becomes 5
    EXPECT_EQ(MVTblFrm::pocketForPress(0, 300, 300, 1), 1); // 0 becomes 1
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

class DokWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram(dokHook, [] {});
        ib7install();
        ib7seam::enable();
        ib7seam::setDefault(IB7_YES);
        dokseam::resetForTests();
        appSettings = AppSettings{};
        a4setAllRights();
        app_ResetColumnCodeForTests();
        app_TowPanelResetForTests();
        tradetest::startWorkstation(dir.path(), QStringLiteral("TEMP"));
        ASSERT_NE(dbEngine, nullptr);
        bool open = false;
        for (int pass = 0; pass < 80 && !open; ++pass) open = app_OpenTables(QString()) == 0;
        ASSERT_TRUE(open);
        mainWindowCreate();
        mainWindow().load();
    }
    void TearDown() override
    {
        mainWindowDestroyForTests();
        b4_EndSet(-1);
        b4_resetForTests();
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
        tradetest::resetModules();
        ll7resetForTests();
        forms::testing::processEvents();
    }
};

TEST_F(DokWindow, MenusByRightsAndAutoDokument)
{
    MVTblFrm& w = mainWindow();
    a4User.USERACCESS[6 - 1] = QLatin1Char('0');
    appSettings.AutoDokument = 1024;
    app_ApplyRights();
    EXPECT_FALSE(w.mnuView->visible());
    EXPECT_FALSE(w.mnuPrint->visible());
    EXPECT_FALSE(w.mnuLine1->visible());
    EXPECT_TRUE(w.mnuZamknij->visible());
    EXPECT_FALSE(w.mnuGen->visible());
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
    MVTblFrm& w = mainWindow();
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

// The window set up for documents of the engine's kinds, each saved as a screenshot.
TEST_F(DokWindow, Screenshots)
{
    MVTblFrm& w = mainWindow();
    app_DefIcons();
    app_DefButtons();
    app_BuildKindButtons();
    app_SetGoodsLabels();
    w.move(0, 0, 15360, 9600);
    w.show(0);
    struct Shot {
        const char* kind;
        const char* name;
    };
    for (const Shot& s : {Shot{"V", "dokument_window_invoice"}, Shot{"G", "dokument_window_receipt"},
                          Shot{"O", "dokument_window_transfer"}, Shot{"A", "dokument_window_correction"},
                          Shot{"P", "dokument_window_receipt_pz"}}) {
        dok__New(QString::fromLatin1(s.kind), 0);
        app_SetupDokForm(1);
        app_ShowSums();
        app_ArrangeWindow();
        forms::testing::settle();
        EXPECT_FALSE(forms::testing::saveScreenshot(w, QString::fromLatin1(s.name)).isEmpty());
    }
    app_SetDokMode(-1);
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("dokument_window_list")).isEmpty());
    w.move(0, 0, 3000, 3000);
    app_ArrangeWindow();
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(w, QStringLiteral("dokument_window_narrow")).isEmpty());
    ServiceFrm service;
    service.DokInfo->setText(QStringLiteral("RDOK: V\r\nrecNo: 5"));
    service.show(0);
    forms::testing::settle();
    EXPECT_FALSE(forms::testing::saveScreenshot(service, QStringLiteral("dokument_service")).isEmpty());
}

} // namespace
