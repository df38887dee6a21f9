// The column-set and filter window, driven by clicks at places of the window with the
// message boxes answered from a script.
#include "uiext/tests/uiext_fixture.h"

#include <QFileInfo>

namespace {

using namespace uiexttest;
using forms::testing::FormDriver;

// Gives each test a painted documents table and runs the window on it. A test queues its box
// answers, then calls show() with a look that clicks through the window and must end with
// msgFBut(0); what it checks afterwards is the table's sets and filters, the recorded boxes and
// the definitions file.
class Zest : public UiextTest {
protected:
    dbHndl hDocs = 0;
    g4tHandle live = 0;

    void SetUp() override
    {
        UiextTest::SetUp();
        hDocs = makeDocs(6);
        declareDocs(hDocs);
        live = paintDocs(hDocs);
        ASSERT_NE(live, 0);
    }

    // Sets 2..n of the documents table, each with its number in the title and one column.
    void declareMore(int n)
    {
        // Starts at 2 because set 1 exists already after declareDocs. Each value follows from the
        // number, so a set can be recognised after it moves: set 4 gets field 1, tag "C,4", width
        // 400, title "K4", format "F4" and height 40.
        for (int i = 2; i <= n; ++i) {
            u4newTblDef(hDocs, i, 1, 2, QStringLiteral("Zestaw %1").arg(i));
            // The call names neither table nor set: the column goes to the set just begun by
            // u4newTblDef, so the two calls must stay together.
            u4addColTag(i % 4 + 1, QStringLiteral("C,%1").arg(i), 100 * i, QStringLiteral("K%1").arg(i),
                        QStringLiteral("F%1").arg(i));
            u4setTblDefOpt(hDocs, i, 1, 10 * i);
        }
    }

    // Shows DefZest with the look, which drives it and closes it.
    void show(int mode, const std::function<void(DefZest&, FormDriver&)>& look)
    {
        // The look has to be registered before u4zestShow, which plays it while the window is up.
        // An ASSERT failing inside ends only this lambda, not the test.
        fr7seam::onShown([&look](forms::Form& f) {
            ASSERT_EQ(f.name(), QStringLiteral("DefZest"));
            FormDriver d(f);
            look(static_cast<DefZest&>(f), d);
        });
        // Mode 1 works on the column sets, mode 2 on the filters.
        u4zestShow(mode, hDocs, 1);
    }

    static QStringList items(const DefZest& w)
    {
        QStringList l;
        for (int i = 0; i < w.DefList->listCount(); ++i) l << w.DefList->list(i);
        return l;
    }
};

// Starts from 19 sets, adds the twentieth through the button, then tries one more through the
// command behind that button.
TEST_F(Zest, TheTwentiethSetDisablesAddAndATwentyFirstShowsTheBox)
{
    declareMore(19);
    forms::testing::saveScreenshot(*window, "uiext_defzest_table");
    // Queued before the window opens, because the click on Key(0) asks for the name and takes this
    // answer at once.
    ib7seam::answer(IB7_OK, QStringLiteral("Mój układ"));
    show(1, [this](DefZest& w, FormDriver& d) {
        EXPECT_EQ(w.caption(), QStringLiteral("Definiowanie zestawów kolumn dla tabeli"));
        EXPECT_EQ(w.DefList->listCount(), 18); // sets 2..19: the first is not listed
        EXPECT_EQ(w.DefList->listIndex(), 0);
        EXPECT_TRUE(w.Key[0]->enabled());
        d.screenshot(QStringLiteral("uiext_defzest_sets"));
        d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
        EXPECT_EQ(tblDefCount(hDocs), 20);
        // List position p shows set p + 2, as set 1 is left out: the new set 20 stands at position
        // 18.
        EXPECT_EQ(w.DefList->list(18), QStringLiteral("Mój układ"));
        EXPECT_EQ(w.DefList->listIndex(), 18);
        EXPECT_FALSE(w.Key[0]->enabled());
        // The disabled button cannot be clicked; the command itself shows the box.
        ib7seam::answer(IB7_OK, QStringLiteral("Jeszcze jeden"));
        // The second attempt takes two answers: the name is asked first, and only then does the
        // box about the full list appear. With the first name prompt that makes the three boxes
        // counted below.
        ib7seam::answer(IB7_OK);
        u4zestCommand(0);
        EXPECT_EQ(tblDefCount(hDocs), 20);
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    ASSERT_EQ(ib7seam::boxes().size(), 3u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Wstawienie nowego zestawu kolumn."));
    EXPECT_EQ(ib7seam::boxes()[0].description,
              QStringLiteral("Wpisz nazwę zestawu kolumn, która ma figurować na liście:"));
    EXPECT_EQ(ib7seam::boxes()[2].title,
              QStringLiteral("Brak miejsca na definicję kolejnej tabelki. Aby dodać "
                             "bieżąca definicję należy usunąć jedną z listy."));
    // The new set is the grid's layout: its fixed columns, row height and the columns
    // that have a field, with their widths as shown.
    const TblDef* d = u4tblDef(hDocs, 20);
    forms::Grid* g = window->grid[0];
    EXPECT_EQ(d->options, 1);
    EXPECT_EQ(d->fixedCols, g->fixedCols());
    EXPECT_EQ(d->rowHeight, g->rowHeight(1));
    ASSERT_EQ(d->colCount, 4);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(d->cols[c].field, c);
        EXPECT_EQ(d->cols[c].width, g->colWidth(c));
    }
    EXPECT_EQ(d->cols[2].title, QStringLiteral("Kontrahent"));
    // The changed sets were written; they read back as they are.
    const QByteArray written = defFile();
    EXPECT_EQ(written, u4userDefsBytes());
    ASSERT_EQ(u4readUserTbls(), 0);
    EXPECT_EQ(tblDefCount(hDocs), 20);
    EXPECT_EQ(u4tblDef(hDocs, 20)->title, QStringLiteral("Mój układ"));
}

TEST_F(Zest, DeletingListPositionZeroRemovesSetTwoAndMovesTheRestDown)
{
    declareMore(4);
    // Copies, not pointers: the deletion moves the sets, so a pointer to set 3 would no longer
    // show what it held before.
    const TblDef three = *u4tblDef(hDocs, 3);
    const TblDef four = *u4tblDef(hDocs, 4);
    show(1, [this](DefZest& w, FormDriver& d) {
        EXPECT_EQ(items(w), QStringList({"Zestaw 2", "Zestaw 3", "Zestaw 4"}));
        // A point 8 pixels down falls on the first row, which is position 0 and so set 2.
        d.clickAt(d.placeOf(QStringLiteral("DefList"), -1, QPoint(30, 8)));
        EXPECT_EQ(w.DefList->listIndex(), 0);
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
        EXPECT_EQ(items(w), QStringList({"Zestaw 3", "Zestaw 4"}));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    ASSERT_EQ(tblDefCount(hDocs), 3);
    // Old set 3 must now be set 2, and old set 4 set 3. Comparing the first column is enough,
    // since declareMore gives each set just one.
    for (const auto& [n, was] : {std::pair{2, &three}, std::pair{3, &four}}) {
        const TblDef* now = u4tblDef(hDocs, n);
        EXPECT_EQ(now->title, was->title);
        EXPECT_EQ(now->colCount, was->colCount);
        EXPECT_EQ(now->fixedCols, was->fixedCols);
        EXPECT_EQ(now->scrollBars, was->scrollBars);
        EXPECT_EQ(now->options, was->options);
        EXPECT_EQ(now->rowHeight, was->rowHeight);
        EXPECT_EQ(now->cols[1].field, was->cols[1].field);
        EXPECT_EQ(now->cols[1].tag, was->cols[1].tag);
        EXPECT_EQ(now->cols[1].width, was->cols[1].width);
        EXPECT_EQ(now->cols[1].title, was->cols[1].title);
        EXPECT_EQ(now->cols[1].format, was->cols[1].format);
    }
    // The only set left cannot be deleted; a set beyond the highest neither.
    EXPECT_EQ(u4delUserTbl(hDocs, 4), -10);
    // The result is the number of sets left, 2 and then 1; a refusal gives -10 instead.
    EXPECT_EQ(u4delUserTbl(hDocs, 2), 2);
    EXPECT_EQ(u4delUserTbl(hDocs, 2), 1);
    EXPECT_EQ(u4delUserTbl(hDocs, 1), -10);
}

// Shows the window four times in one test, because the list it checks carries over from one show
// to the next.
TEST_F(Zest, OkWithoutAChangeWritesNothingAndTheSameModeKeepsItsList)
{
    declareMore(3);
    show(1, [](DefZest& w, FormDriver& d) {
        EXPECT_EQ(items(w), QStringList({"Zestaw 2", "Zestaw 3"}));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    EXPECT_FALSE(QFileInfo::exists(u4defFilePath()));
    // The list is filled again only when the mode changes.
    declareMore(4);
    // Set 4 exists by now but is missing from the list, as the mode is still 1.
    show(1, [](DefZest& w, FormDriver& d) {
        EXPECT_EQ(items(w), QStringList({"Zestaw 2", "Zestaw 3"}));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    // The first filter is left out of the list just as the first set is, so only "Tanie" shows
    // below.
    u4appendFilter(hDocs, QStringLiteral("Wszystkie"), QString());
    u4appendFilter(hDocs, QStringLiteral("Tanie"), QStringLiteral("AMT < 50"));
    show(2, [](DefZest& w, FormDriver& d) {
        EXPECT_EQ(w.caption(), QStringLiteral("Definiowanie zestawów filtrów"));
        EXPECT_EQ(w.DefLabel->caption(), QStringLiteral("Lista zdefiniowanych filtrów"));
        EXPECT_EQ(w.Key[0]->tag(), QStringLiteral("FB<C DODAJ_ZESTAW><P 0,1><H 35>"));
        EXPECT_EQ(items(w), QStringList({"Tanie"}));
        d.screenshot(QStringLiteral("uiext_defzest_filters"));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    EXPECT_FALSE(QFileInfo::exists(u4defFilePath()));
    // Going from mode 2 back to 1 fills the list again, and set 4 appears.
    show(1, [](DefZest& w, FormDriver& d) {
        EXPECT_EQ(items(w), QStringList({"Zestaw 2", "Zestaw 3", "Zestaw 4"}));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
}

TEST_F(Zest, FiltersAreAddedUnderANameAndDeleted)
{
    u4appendFilter(hDocs, QStringLiteral("Wszystkie"), QString());
    u4appendFilter(hDocs, QStringLiteral("Tanie"), QStringLiteral("AMT < 50"));
    // The new filter takes its expression from the table's current filter; the user types only the
    // name. The box title quotes the expression.
    z4setFilterExpr(hDocs, QStringLiteral("AMT > 20"));
    ib7seam::answer(IB7_OK, QStringLiteral("Droższe"));
    show(2, [](DefZest& w, FormDriver& d) {
        d.clickAt(d.placeOf(QStringLiteral("Key"), 0));
        EXPECT_EQ(items(w), QStringList({"Tanie", "Droższe"}));
        // The added filter goes to the end, so the first row is still "Tanie". Deleting it moves
        // "Droższe" from filter 3 to filter 2, where it is looked up after the window closes.
        d.clickAt(d.placeOf(QStringLiteral("DefList"), -1, QPoint(30, 8)));
        d.clickAt(d.placeOf(QStringLiteral("Key"), 1));
        EXPECT_EQ(items(w), QStringList({"Droższe"}));
        d.clickAt(d.placeOf(QStringLiteral("msgFBut"), 0));
    });
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Wstawienie nowego filtra do listy (wyr: AMT > 20)"));
    ASSERT_EQ(u4GetnumFilters(hDocs), 2);
    QString expression;
    EXPECT_EQ(u4GetUsrFilter(hDocs, 2, expression), QStringLiteral("Droższe"));
    EXPECT_EQ(expression, QStringLiteral("AMT > 20"));
    // Emptied first, so that the two filters counted next can only have come from the file.
    u4slotData(dbSlot(hDocs)).filters.clear();
    ASSERT_EQ(u4readUserFilters(), 0);
    EXPECT_EQ(u4GetnumFilters(hDocs), 2);
}

} // namespace
