// The manual matching window on the offscreen platform, driven by keys and by clicks at
// the places of its buttons: the first search text of the three kinds of line, the lists
// that typing and Insert open, accepting the row of an open list, accepting without a
// record, cancelling with its question, and adding new goods (not offered without right
// 10 or for a stocktake).

#include "import_fixture.h"

#include "platform/forms/grid.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

namespace {

using namespace importtest;
using forms::testing::FormDriver;
using tradetest::append;

// Runs the modal matching window inside a test. The data set gains two goods, 6 (found by bar
// code) and 7 (found by number), and imItem becomes an invoice line that matches neither, so a
// test changes only the fields it needs. A test then calls show(), whose callback drives the
// window and reads its state while it is open, because im_ManualMatch returns only after the
// window has closed.
class KojarzWindow : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        // The hook passes the program's events on to kojarzEvent, the code under test; result is
        // zeroed first, so an event it leaves alone reports 0. The program's end does nothing
        // here.
        registerProgram(
            [](int16& code, int16& source, int16& handle, int16& result) {
                result = 0;
                kojarzEvent(code, source, handle, result);
            },
            [] {});
        // The bar code is stored padded to six digits, so a line carrying 123 has to be brought to
        // 000123 before it can match.
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", 6},
                {"NRT", QStringLiteral("X-600")},
                {"NAZWA", QStringLiteral("Klej biurowy w sztyfcie")},
                {"VAT", 2},
                {"KODPAS", QStringLiteral("000123")},
                {"PROD", 2},
                {"CENA", 2.5},
                {"CENAB", 3.05}});
        // A number made of digits serves two tests: the whole 700 is a first search text, and the
        // typed beginning 70 has to open the number list.
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", 7},
                {"NRT", QStringLiteral("700")},
                {"NAZWA", QStringLiteral("Zszywacz metalowy duży")},
                {"PROD", tradetest::ids::supplier},
                {"VAT", 2}});
        fr7seam::enable();
        // imItem is shared with the program, so it is reset whole before it is filled; nothing of
        // an earlier line may show in the captions.
        imItem = ImpItem{};
        imItem.symbolNumber = QStringLiteral("N-1");
        imItem.name = QStringLiteral("Zeszyt A5");
        imItem.producer = QStringLiteral("Kowalski");
        imItem.quantity = Money::fromWhole(3);
        imItem.price = Money::fromWhole(4);
        imItem.vatText = QStringLiteral("22%");
        imItem.unit = QStringLiteral("szt.");
    }
    void TearDown() override
    {
        // The window seam is switched off before the base class takes the tables down, the reverse
        // of the order in SetUp.
        fr7seam::disable();
        ImportFixture::TearDown();
    }
    // Shows the window for imItem; `drive` works it and must close it.
    std::int32_t show(bool canAdd, std::function<void(Kojarz&, FormDriver&)> drive)
    {
        // The callback has to be in place before im_ManualMatch is called, since that call does
        // not come back while the window is open. The cast relies on Kojarz being the form shown.
        fr7seam::onShown([drive](forms::Form& f) {
            FormDriver d(f);
            drive(static_cast<Kojarz&>(f), d);
        });
        // The result is the id of the goods accepted or added, and 0 after a cancelled window.
        return im_ManualMatch(canAdd);
    }
    // Tells which of the two lists is open, asking the name list first; 0 means neither, so tests
    // can compare the result directly with a list's handle.
    static std::int16_t openList()
    {
        for (std::int16_t l : {im_NameList(), im_NumberList()})
            if (ll7Def[size_t(l)].isOpen != 0) return l;
        return 0;
    }
    // A list can be open in the engine without being seen, so the panel is checked apart from
    // openList(). A missing control counts as not shown.
    static bool panelShown(Kojarz& k)
    {
        forms::Control* p = k.control(QStringLiteral("LibPanel"), 0);
        return p && p->visible();
    }
    static void click(FormDriver& d, const char* name) { d.clickAt(d.placeOf(QString::fromLatin1(name))); }
    static void cancelWithYes(FormDriver& d)
    {
        // The answer is queued before the click because the click itself raises the question;
        // queued afterwards it would come too late.
        ib7seam::answer(IB7_YES);
        click(d, "Cancel");
    }
};

TEST_F(KojarzWindow, TheFirstTextOfEachKindOfLineOpensNoList)
{
    struct Case {
        const char* symbolNumber;
        const char* barcode;
        const char* text;
        const char* retIdt;
    };
    // The rows stand for a goods number that exists, a bar code that exists behind an unknown
    // number, and neither. The search text is then the number, the name of the goods found, or the
    // name from the imported line, and retIdt is the id found or 0.
    const Case cases[] = {
        {"700", "", "700", "7"},
        {"N-1", "123", "Klej biurowy w sztyfcie", "6"},
        {"N-1", "", "Zeszyt A5", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        imItem.symbolNumber = QString::fromLatin1(c.symbolNumber);
        imItem.barcode = QString::fromLatin1(c.barcode);
        QString text, retIdt, upper, lower, found;
        // Starting values that the checks below reject: if the window were not shown, caret and
        // list would still fail the test.
        int caret = -1;
        bool list = true;
        // The result is 0 in the first two rows as well, although a record was found: cancelling
        // discards it.
        EXPECT_EQ(show(true,
                       [&](Kojarz& k, FormDriver& d) {
                           text = k.Search->text();
                           caret = k.Search->selStart();
                           retIdt = k.RetIdt->caption();
                           upper = k.TowInfo[0]->caption();
                           lower = k.TowInfo[1]->caption();
                           // The bar joins the end of one caption to the start of the next, so a
                           // single search further down covers the gross price and the goods
                           // number together.
                           found = k.TowInfo[2]->caption() + "|" + k.TowInfo[3]->caption();
                           list = panelShown(k) || openList() != 0;
                           cancelWithYes(d);
                       }),
                  0);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(caret, text.size());
        EXPECT_EQ(retIdt, QString::fromLatin1(c.retIdt));
        EXPECT_FALSE(list);
        EXPECT_EQ(upper, QString::fromLatin1(c.symbolNumber) + QStringLiteral("\r\nZeszyt A5"));
        EXPECT_TRUE(lower.startsWith(QStringLiteral("Producent : Kowalski\r\nRok prod. : \r\nStawka Vat: 22%")));
        EXPECT_TRUE(lower.endsWith(QStringLiteral("Importowana ilość   3\r\nImportowana cena   4,00")));
        if (QByteArray(c.retIdt) == "6") {
            EXPECT_TRUE(found.contains(QStringLiteral("Producent : Kowalski\r\n"))
                        && found.contains(QStringLiteral("Cena brutto: 3,05|X-600\r\nKlej biurowy w sztyfcie")))
                << found.toStdString();
        }
        // With no record the producer and price caption is empty, and the other holds two line
        // breaks and the no-data text.
        if (QByteArray(c.retIdt) == "0") { EXPECT_EQ(found, QStringLiteral("|\r\n\r\n (brak danych)")); }
    }
}

TEST_F(KojarzWindow, TypingOpensTheListsAndAcceptTakesTheRecordFound)
{
    const std::int16_t names = im_NameList(), numbers = im_NumberList();
    std::vector<std::int16_t> lists;
    QString shot, firstCell;
    const std::int32_t id = show(true, [&](Kojarz& k, FormDriver& d) {
        // Emptied by the user: the name list.
        d.key(QStringLiteral("Search"), -1, Qt::Key_A, Qt::ControlModifier);
        d.key(QStringLiteral("Search"), -1, Qt::Key_Backspace);
        // Waits for either list, not for the name list alone; a wrong one is then recorded and
        // shows up in the comparison of the whole sequence at the end.
        EXPECT_TRUE(forms::testing::waitUntil([&] { return openList() != 0; }, 3000)) << k.Search->text().toStdString();
        lists.push_back(openList());
        // The beginning of a goods number: the number list.
        d.type(QStringLiteral("Search"), -1, QStringLiteral("70"));
        EXPECT_TRUE(forms::testing::waitUntil([&] { return openList() == numbers; }, 3000))
            << k.Search->text().toStdString();
        lists.push_back(openList());
        // Insert opens the name list on the text.
        d.key(QStringLiteral("Search"), -1, Qt::Key_Insert);
        EXPECT_TRUE(forms::testing::waitUntil([&] { return openList() == names; }, 3000))
            << k.Search->text().toStdString();
        lists.push_back(openList());
        // The beginning of a name: the name list, shown under the search box.
        d.key(QStringLiteral("Search"), -1, Qt::Key_Backspace);
        // Two Backspaces remove the 70 typed above; otherwise the search text would become 70zszy
        // and match no name.
        d.key(QStringLiteral("Search"), -1, Qt::Key_Backspace);
        d.type(QStringLiteral("Search"), -1, QStringLiteral("zszy"));
        EXPECT_TRUE(forms::testing::waitUntil([&] { return openList() == names && panelShown(k); }, 3000))
            << k.Search->text().toStdString();
        lists.push_back(openList());
        forms::testing::settle();
        // The number column: the goods number and its producer's short name.
        if (auto* grid = k.get<forms::Grid>(QStringLiteral("LibList"), 0)) {
            grid->setRow(0);
            grid->setCol(1);
            firstCell = grid->text();
        }
        shot = d.screenshot(QStringLiteral("import_kojarz_list"));
        // Accept is clicked with the list still open and no Enter before it, so the id 7 has to
        // come from the list's current row.
        click(d, "Accept");
    });
    // The order of the steps: emptied box, typed number, Insert, typed name.
    EXPECT_EQ(lists, (std::vector<std::int16_t>{names, numbers, names, names}));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(firstCell, QStringLiteral("700\r\n (Kowalski)"));
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(KojarzWindow, AcceptTakesTheRowChosenInTheList)
{
    bool focusInList = false, listClosed = false;
    QString taken;
    const std::int32_t id = show(true, [&](Kojarz& k, FormDriver& d) {
        d.key(QStringLiteral("Search"), -1, Qt::Key_A, Qt::ControlModifier);
        d.type(QStringLiteral("Search"), -1, QStringLiteral("zszy"));
        EXPECT_TRUE(forms::testing::waitUntil([&] { return openList() == im_NameList() && panelShown(k); }, 3000));
        // Down into the list and on to its second row (A-100, after the stapler).
        d.key(Qt::Key_Down);
        d.key(Qt::Key_Down);
        forms::testing::settle();
        // Read inside the callback, because after Accept the window and its active control are
        // gone.
        focusInList = forms::Screen::activeControl() != k.Search;
        // Enter takes the row: its name into the search box, its record into the description.
        d.key(Qt::Key_Return);
        forms::testing::settle();
        taken = k.Search->text();
        listClosed = openList() == 0;
        click(d, "Accept");
    });
    // The chosen row is not the one the typed text leads to, so the id of goodsA proves that the
    // selection counts and not the text zszy.
    EXPECT_TRUE(focusInList);
    EXPECT_TRUE(listClosed);
    EXPECT_EQ(taken, QStringLiteral("Śruba M6"));
    EXPECT_EQ(id, tradetest::ids::goodsA);
}

TEST_F(KojarzWindow, AcceptWithoutARecordStaysAndCancelAsks)
{
    bool stayed = false, stayedAfterNo = false;
    QStringList asked;
    const std::int32_t id = show(true, [&](Kojarz& k, FormDriver& d) {
        d.key(QStringLiteral("Search"), -1, Qt::Key_A, Qt::ControlModifier);
        d.type(QStringLiteral("Search"), -1, QStringLiteral("qqq"));
        // There is nothing to wait for when no list is expected, so pending events are let through
        // before the check.
        forms::testing::settle();
        EXPECT_EQ(openList(), 0);
        click(d, "Accept");
        // Accept with id 0 must leave the window open; it raises no box either, as the titles
        // compared at the end are the two cancel questions alone.
        stayed = k.visible() && k.RetIdt->caption() == QLatin1String("0");
        ib7seam::answer(IB7_NO);
        click(d, "Cancel");
        stayedAfterNo = k.visible();
        cancelWithYes(d);
    });
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(stayedAfterNo);
    for (const auto& b : ib7seam::boxes()) asked << b.title;
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Anulowanie kojarzenia przerywa import. Czy anulować?")));
}

TEST_F(KojarzWindow, NewGoodsAreOfferedWithRightTenOutsideAStocktake)
{
    struct Case {
        bool canAdd;
        bool right10;
        bool offered;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        // The trace number shows both flags: 11 for the first row, 1 for the second, 10 for the
        // third.
        SCOPED_TRACE(c.canAdd * 10 + c.right10);
        // All rights are given back in each round, so the right taken away in one row does not
        // carry over to the next.
        a4setAllRights();
        // Rights are numbered from 1 and the string from 0, so right 10 is the character at 9.
        if (!c.right10) a4User.USERACCESS[9] = QLatin1Char('0');
        // Starts as the opposite of what is expected, so a window that was not shown fails the
        // comparison.
        bool offered = !c.offered;
        const std::int32_t id = show(c.canAdd, [&](Kojarz& k, FormDriver& d) {
            offered = k.AddNew->visible();
            if (!offered) {
                cancelWithYes(d);
                return;
            }
            ib7seam::answer(IB7_YES); // the new goods
            click(d, "AddNew");
        });
        EXPECT_EQ(offered, c.offered);
        if (!c.offered) {
            EXPECT_EQ(id, 0);
            continue;
        }
        // The highest id before the test was 7, so a larger one belongs to a record just added.
        ASSERT_GT(id, 7);
        ASSERT_EQ(z4seek(hTowHurt, QStringLiteral("ThIDT"), dbf4keyThIDT(fl4.branchId, id)), 0);
        // Both fields are read from the record the seek above made current, and they must carry
        // the imported line's name and number.
        EXPECT_EQ(z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("NAZWA"))), QStringLiteral("Zeszyt A5"));
        EXPECT_EQ(z4readStr(hTowHurt, z4fieldNumber(hTowHurt, QStringLiteral("NRT"))), QStringLiteral("N-1"));
    }
}

} // namespace
