// The event hook on a window: the document form with its lines grid and contractor block,
// the program's declarations and lookup lists. A row change of the lines grid queues the
// goods information; a goods list opened from a cell shows its row pictures; the
// contractor list opens from the name; a contractor typed as new gets the next number when
// it is written. Each look saved as a screenshot.

#include "programs/Dokument/AA_INIT.h"
#include "programs/Dokument/AP_EVENT.h"
#include "programs/Dokument/AP_FIELDS.h"
#include "programs/Dokument/DOK_ARR.h"
#include "programs/Dokument/DOK_CMD.h"
#include "programs/Dokument/DOK_PRINT.h"
#include "programs/Dokument/settings.h"

#include "trade/AP_DOKUMENT.h"
#include "trade/AP_TOWED.h"
#include "trade/AP_UTILS.h"
#include "trade/TowInfo.h"
#include "trade/tests/trade_fixture.h"
#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_FRM.h"
#include "ui/MV_TIMER.h"
#include "views/MV_C7.h"
#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"
#include "views/g7memory.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tradetest;

// The document form: the contractor block and the payment fields over the lines grid.
class DocForm : public forms::Form {
public:
    DocForm() : forms::Form(QStringLiteral("MVTblFrm"))
    {
        setCaption(QStringLiteral("Faktura VAT"));
        move(0, 0, 11400, 6600);
        int i = 0;
        const auto bound = [&](const char* caption, const char* field, int left, int top, int width) {
            auto* l = add<forms::Label>(QStringLiteral("Cap"), i);
            l->setCaption(QString::fromUtf8(caption));
            l->move(left, top + 30, 1100, 285);
            auto* box = add<forms::TextBox>(QStringLiteral("DBText"), i++);
            box->setTag(QStringLiteral("C7"));
            box->setDataField(QString::fromLatin1(field));
            box->move(left + 1140, top, width, 315);
            box->onChange = [box] { c7change(*box); };
            return box;
        };
        number = bound("Numer", "003,OSOBY", 60, 60, 900);
        name = bound("Nazwa", "004,OSOBY", 60, 420, 4600);
        shortName = bound("Skrót", "005,OSOBY", 60, 780, 1800);
        street = bound("Ulica", "006,OSOBY", 60, 1140, 3000);
        city = bound("Miasto", "007,OSOBY", 60, 1500, 3000);
        payment = bound("Płatność", "037,DOKUMENT", 6300, 60, 1800);
        due = bound("Termin", "040,DOKUMENT", 6300, 420, 1800);
        transport = bound("Transport", "044,DOKUMENT", 6300, 780, 1800);
        grid = add<forms::Grid>(QStringLiteral("DTable"), 0);
        grid->setTag(QStringLiteral("T"));
        grid->move(60, 2040, 11160, 4200);
    }
    forms::TextBox *number, *name, *shortName, *street, *city, *payment, *due, *transport;
    forms::Grid* grid = nullptr;
};

class DokEventWindow : public TradeFixture {
protected:
    std::unique_ptr<DocForm> window;
    std::unique_ptr<forms::testing::FormDriver> driver;
    QString timed; // the timed actions that reached the program

    void SetUp() override
    {
        TradeFixture::SetUp();
        seedAll();
        mag4Load();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        dokEventResetForTests();
        appSettings = AppSettings{};
        appSettings.SysStart = QStringLiteral("20240101");
        dokBusy = false;
        dokGoodsPanelShown = false;
        dok__resetForTests();
        dokProgram.curBranch = fl4.branchId;
        g4resetForTests();
        g4evResetForTests();
        g4edResetForTests();
        ll7resetForTests();
        tim7resetForTests();
        tow__edResetForTests();
        dokInstall([] {});
        c7init(6);
        fbm7load();
        app_DefFields();
        app_DefColumns();
        app_DefLists();
        dokEventCalls().timerAction = [this](const QString& text) { timed += text + QLatin1Char(';'); };

        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
        ASSERT_EQ(dok__SetMag(ids::magMain), 0);
        window = std::make_unique<DocForm>();
        fr7setupForm(*window, 1);
        window->show();
        g4evSetupTableWindow(*window);
        for (int n : {0, 1}) ll7addPanel(*window, n);
        ASSERT_TRUE(c7formLoad(*window));
        std::int16_t def = 1;
        dokLinesTable = u4paintTable(hTowDok, window->grid, def, G4K_MEMORY | G4K_NO_EDIT_STATE);
        ASSERT_GT(dokLinesTable, 0);
        driver = std::make_unique<forms::testing::FormDriver>(*window);
    }
    void TearDown() override
    {
        driver.reset();
        if (window) c7formUnload(*window);
        window.reset();
        dokLinesTable = 0;
        g4resetForTests();
        ll7resetForTests();
        tim7resetForTests();
        tow__edResetForTests();
        dokEventResetForTests();
        dokLists = {};
        TradeFixture::TearDown();
    }

    void readLines()
    {
        ASSERT_EQ(g7ReadTable(dokLinesTable, true), 0);
        window->grid->setFocus();
        forms::testing::processEvents();
    }
    // The grid's row of a line.
    int gridRow(int line) const { return window->grid->fixedRows() + line - 1; }
    QStringList pendingTexts() const
    {
        QStringList t;
        for (int i = 0; i < tim7pendingCount(); ++i) t << tim7pendingText(i);
        return t;
    }
    // The list grid of panel n and whether its row r shows a picture in the picture column.
    forms::Grid* listGrid(int n) const { return window->get<forms::Grid>(QStringLiteral("LibList"), n); }
    QPixmap rowPicture(forms::Grid& g, int row) const
    {
        const int r = g.row(), c = g.col();
        g.setRow(row);
        g.setCol(1);
        const QPixmap p = g.picture();
        g.setRow(r);
        g.setCol(c);
        return p;
    }
};

TEST_F(DokEventWindow, RowChangeQueuesTheGoodsInformation)
{
    ASSERT_GT(tow__NewLine(ids::goodsA, 1, Money()), 0);
    ASSERT_GT(tow__NewLine(ids::goodsB, 2, Money()), 0);
    readLines();
    appSettings.OpoznienieWyslaniaDDE = 750;
    g4gotoRow(dokLinesTable, gridRow(1), g4fieldCol(dokLinesTable, 35), false); // the program's move: no event
    EXPECT_TRUE(pendingTexts().isEmpty());
    const auto move = [&](Qt::Key key) { driver->key(QStringLiteral("DTable"), 0, key); };
    move(Qt::Key_Down);
    ASSERT_EQ(window->grid->row(), gridRow(2));
    EXPECT_EQ(pendingTexts(), QStringList({QStringLiteral("TOWINFO,%1").arg(ids::goodsB)}));
    // Another row replaces the queued action.
    move(Qt::Key_Up);
    EXPECT_EQ(pendingTexts(), QStringList({QStringLiteral("TOWINFO,%1").arg(ids::goodsA)}));
    // Due after the delay: the action reaches the program's timed actions.
    tim7attachForm(*window);
    sysclock::advanceMs(749);
    tim7tick(1);
    EXPECT_EQ(timed, QString());
    sysclock::advanceMs(2);
    tim7tick(1);
    EXPECT_EQ(timed, QStringLiteral("TOWINFO,%1;").arg(ids::goodsA));
    // A delay of 0 queues nothing; a row without goods removes the queued action.
    appSettings.OpoznienieWyslaniaDDE = 0;
    move(Qt::Key_Down);
    EXPECT_TRUE(pendingTexts().isEmpty());
    appSettings.OpoznienieWyslaniaDDE = 750;
    move(Qt::Key_Up);
    ASSERT_EQ(pendingTexts().size(), 1);
    move(Qt::Key_Down);
    move(Qt::Key_Down);
    if (window->grid->row() == gridRow(3)) EXPECT_TRUE(pendingTexts().isEmpty());
}

// Typing into the goods name cell opens the goods list of the layout without the goods
// panel under the line: a goods item blocked for the kind, a service, goods in stock and a
// kit, each with its picture.
TEST_F(DokEventWindow, GoodsListUnderALineShowsItsPictures)
{
    OpenDok.prof.askNewGoods = 1; // the list neither completes nor refuses the text
    readLines();
    g4gotoRow(dokLinesTable, gridRow(1), g4fieldCol(dokLinesTable, 33), false);
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("f"));
    forms::testing::processEvents();
    forms::Grid* list = listGrid(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->visible());
    // Farba wycofana (blocked), Montaż (service), Nakrętka M6 (stock), Zestaw montażowy (kit).
    const QPixmap blocked = kbfstripCell(10, 28), service = kbfstripCell(10, 23), stock = kbfstripCell(10, 20),
                  kit = kbfstripCell(10, 34);
    ASSERT_FALSE(blocked.isNull());
    const int first = list->fixedRows();
    EXPECT_EQ(rowPicture(*list, first).toImage(), blocked.toImage());
    EXPECT_EQ(rowPicture(*list, first + 1).toImage(), service.toImage());
    EXPECT_EQ(rowPicture(*list, first + 2).toImage(), stock.toImage());
    EXPECT_EQ(rowPicture(*list, first + 3).toImage(), kit.toImage());
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("dokument_goods_list_under_line")).isEmpty());
}

// A return to the supplier offers his goods with lots in the warehouse under the goods cell,
// and under the receipt-number cell the lots of the line's goods with what may go back.
TEST_F(DokEventWindow, ReturnListsUnderALine)
{
    // The receipts take their ids from the counter the program's declarations link.
    seedReceipt(c4NextCounter(hDokument, 1), ids::magMain, "PZ/1/2024",
                {{1, ids::goodsA, 10, 0, 0, 0.30}, {2, ids::goodsB, 5, 5, 0, 0.10}}, ids::supplier);
    seedReceipt(c4NextCounter(hDokument, 1), ids::magMain, "PZ/2/2024", {{1, ids::goodsA, 20, 4, 6, 0.32}},
                ids::supplier);
    app_RegisterWindowHooks();
    ASSERT_EQ(dok__New(QStringLiteral("S"), 0), 0);
    ASSERT_EQ(dok__SetMag(ids::magMain), 0);
    ASSERT_EQ(dok__SetOsoba(ids::supplier), 0);
    ib7seam::clearBoxes();
    vt__PrepareZwrot(fl4.branchId, ids::supplier, ids::magMain);
    for (const ib7seam::Box& b : ib7seam::boxes())
        ADD_FAILURE() << b.title.toStdString() << b.description.toStdString();
    ASSERT_NE(hVTow, 0);
    ASSERT_GT(vt__Lists().goodsByName, 0);
    OpenDok.prof.askNewGoods = 1;
    readLines();
    g4gotoRow(dokLinesTable, gridRow(1), g4fieldCol(dokLinesTable, 33), false);
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("n"));
    forms::testing::processEvents();
    forms::Grid* list = listGrid(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->visible());
    // Nakrętka M6 and Śruba M6 have lots, each with its stock picture.
    const auto filled = [](forms::Grid& g) {
        const int row = g.row(), col = g.col();
        int n = 0;
        g.setCol(2);
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            g.setRow(r);
            n += g.text().trimmed().isEmpty() ? 0 : 1;
        }
        g.setRow(row);
        g.setCol(col);
        return n;
    };
    EXPECT_EQ(filled(*list), 2);
    const QPixmap stock = kbfstripCell(10, 20);
    EXPECT_EQ(rowPicture(*list, list->fixedRows()).toImage(), stock.toImage());
    EXPECT_EQ(rowPicture(*list, list->fixedRows() + 1).toImage(), stock.toImage());
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("dokument_return_goods_list")).isEmpty());
    driver->key(QStringLiteral("DTable"), 0, Qt::Key_Escape);
    // The lots of goods A under its line: this form's column set has no receipt-number column,
    // so the cell editor opened on the line takes that column's text change.
    ASSERT_GT(tow__NewLine(ids::goodsA, 1, Money()), 0);
    readLines();
    g4gotoRow(dokLinesTable, gridRow(1), g4fieldCol(dokLinesTable, 35), false);
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("1"));
    forms::testing::processEvents();
    app_LineTextChanged(51);
    forms::testing::processEvents();
    forms::Grid* lots = nullptr;
    for (int n : {0, 1})
        if (listGrid(n) && listGrid(n)->visible()) lots = listGrid(n);
    ASSERT_NE(lots, nullptr);
    EXPECT_EQ(filled(*lots), 2);
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("dokument_return_lot_list")).isEmpty());
}

// The contractor list opens from the name; a name that matches nobody begins a new
// contractor on the document, which gets the next number when it is written.
TEST_F(DokEventWindow, ContractorListAndAContractorTypedAsNew)
{
    OpenDok.prof.editParty = 1;
    readLines();
    driver->type(QStringLiteral("DBText"), 1, QStringLiteral("h"));
    forms::testing::processEvents();
    forms::Grid* list = listGrid(0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->visible());
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("dokument_contractor_list")).isEmpty());
    driver->key(Qt::Key_Escape);

    // The contractor lists of a user with right 14 refuse keystrokes that match nobody, so
    // the name is put into the box whole, as a paste would, and confirmed.
    c7writeJ(QStringLiteral("Nowy Klient"), 1, hOsoby, 4);
    driver->key(QStringLiteral("DBText"), 1, Qt::Key_Return);
    forms::testing::processEvents();
    driver->key(Qt::Key_Escape); // a list the confirmation left open
    forms::testing::processEvents();
    EXPECT_EQ(OpenDok.IDDK, 0);
    const c7Binding* b = c7binding(1, hOsoby);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->recNo, 0);
    EXPECT_NE(b->editState, 0);
    EXPECT_EQ(window->name->text(), QStringLiteral("Nowy Klient"));
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("dokument_contractor_new")).isEmpty());

    const std::int32_t next = ut4NextOsobaIndeks();
    const std::int32_t before = z4recCount(hOsoby);
    ASSERT_EQ(c7writeRow(1, hOsoby), 0);
    EXPECT_EQ(z4recCount(hOsoby), before + 1);
    z4go(hOsoby, before + 1);
    EXPECT_EQ(z4readLong(hOsoby, 3), next);
    EXPECT_EQ(z4readStr(hOsoby, 1), OpenDok.IDLAN);
    EXPECT_EQ(window->number->text().trimmed(), QString::number(next));
}

TEST_F(DokEventWindow, QuickMovesOverTheLinesGiveOneUpdateOfTheGoodsInformation)
{
    for (int row = 1; row <= 12; ++row) // goods A on the odd lines, B on the even ones (their records 1 and 2)
        ASSERT_GT(tow__NewLine(row % 2 ? ids::goodsA : ids::goodsB, row, Money()), 0);
    readLines();
    appSettings.OpoznienieWyslaniaDDE = 750;
    dokEventCalls().timerAction = [this](const QString& text) {
        timed += text + QLatin1Char(';');
        app_TimerAction(text); // the program's own timed actions
    };
    TInfo_SetHost({dataPath + QStringLiteral("Solvshell.ini"), kDokSection, nullptr, nullptr, 0, 0});
    TInfo_ReadIni();
    TInfo_Show(true, false);
    tinfo4form()->setWidth(7000);
    TInfo_Update(ids::goodsA, false, 0);
    g4gotoRow(dokLinesTable, gridRow(1), g4fieldCol(dokLinesTable, 35), false);
    window->grid->setFocus();
    forms::testing::processEvents();
    ASSERT_TRUE(window->grid->hasFocus());
    tim7attachForm(*window);
    const std::size_t before = TInfo_calls().size();
    for (int i = 0; i < 10; ++i) {
        driver->key(QStringLiteral("DTable"), 0, Qt::Key_Down);
        sysclock::advanceMs(100);
    }
    EXPECT_EQ(TInfo_calls().size(), before);
    EXPECT_EQ(pendingTexts(), QStringList({QStringLiteral("TOWINFO,%1").arg(ids::goodsA)}));
    sysclock::advanceMs(751);
    tim7tick(1);
    ASSERT_EQ(TInfo_calls().size(), before + 1);
    EXPECT_EQ(window->grid->row(), gridRow(11));
    EXPECT_EQ(TInfo_calls().back().goods, ids::goodsA); // line 11
    EXPECT_EQ(tinfo4state().goods, ids::goodsA);
    EXPECT_EQ(TInfo_calls().back().pictureMode, -1);
    // The window follows without taking the focus from the lines.
    EXPECT_TRUE(window->grid->hasFocus());
    EXPECT_TRUE(tinfo4form()->visible());
    forms::testing::saveScreenshot(*tinfo4form(), QStringLiteral("dokument_goods_information"));
    tinfo4resetForTests();
}

} // namespace
