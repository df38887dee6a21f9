// Live tables on a real table window offscreen: creation, layout, painting, fitting,
// refreshing, cell access by field and the status line.
#include "views/tests/views_fixture.h"

#include <QImage>

namespace {

using viewstest::docNumber;
using viewstest::Peer;
using viewstest::TableWindow;
using viewstest::ViewsTest;

// The tests declare column definitions for a table, paint it into a window's grid and read back
// cells, sizes and recorded events. The list named plain collects the error boxes of the painting
// code, so an empty one means no step failed.
class PaintTest : public ViewsTest { };

TEST_F(PaintTest, LayoutHeadingsAlignmentAndFirstRows)
{
    const dbHndl h = makeDocs(30);
    declareDocs(h);
    u4addRange(h, 1, QStringLiteral("Wszystkie"), QString(), 0, QString(), 0, QString(), QString());
    u4addFilter(h, 1, QStringLiteral("Bez filtra"), QString());
    TableWindow& w = showWindow();
    st7init(w.status, 0, 1, 2, -1, -1, -1);
    // Passed by reference: painting falls back to definition 1 and writes that number back into
    // def.
    std::int16_t def = 7; // never declared: definition 1 is used
    const g4tHandle t = u4paintTable(h, w.grid[0], def, 0);
    ASSERT_EQ(t, 1);
    EXPECT_EQ(def, 1);
    EXPECT_EQ(w.handle[0]->caption(), QStringLiteral("1"));
    EXPECT_EQ(g4tblOfGridAt(0), 1);
    forms::Grid* g = w.grid[0];
    // Four data columns, with the narrow record column 0 before them and a 15000 wide column 5
    // after them.
    EXPECT_EQ(g->cols(), 6);
    EXPECT_EQ(g->colWidth(0), 5);
    EXPECT_EQ(g->colWidth(5), 15000);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Rec."));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Numer"));
    // The title is expanded while painting, so the heading ends with the current day.
    EXPECT_EQ(cell(0, 4), QStringLiteral("Data ") + fm4todayText());
    EXPECT_EQ(g->colAlignment(1), 0);
    EXPECT_EQ(g->colAlignment(3), 1); // money
    EXPECT_EQ(g->colAlignment(4), 2); // date
    EXPECT_EQ(g->fixedAlignment(3), 2);
    // The rows fit the grid's height, painted from the first record on.
    EXPECT_GT(g->rows(), 10);
    EXPECT_EQ(cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 1), docNumber(1));
    EXPECT_EQ(cell(2, 3), QStringLiteral("25,00"));
    EXPECT_EQ(g->row(), 1);
    EXPECT_EQ(g->col(), 1);
    // Sections 0, 1 and 2 show the names of the range, the filter and the column set.
    EXPECT_EQ(st7getText(0), QStringLiteral("Wszystkie"));
    EXPECT_EQ(st7getText(1), QStringLiteral("Bez filtra"));
    EXPECT_EQ(st7getText(2), QStringLiteral("Dokumenty"));
    EXPECT_EQ(count(EVNT_PAINT_LAYOUT), 1);
    // One title event for each data column; columns 0 and 5 raise none.
    EXPECT_EQ(count(EVNT_PAINT_TITLE), 4);
    EXPECT_EQ(count(EVNT_PAINT_DONE), 1);
    EXPECT_TRUE(plain.isEmpty()) << plain.join('|').toStdString();
}

TEST_F(PaintTest, AlignmentKindsByTagOrFieldKind)
{
    const dbHndl h = makeDocs(1);
    // A kind of more than one letter, so that the second letter can be seen to decide.
    dbFields[h][2].kind = QStringLiteral("CA ");
    u4newTblDef(h, 1, 1, 0, QString());
    struct Case {
        // A tag wins over the field's kind: field 3 gives 1 without a tag and 0 with one. A field
        // may be used by several columns, which lets one table hold all the cases.
        int field;
        const char* tag;
        int align;
    };
    const Case cases[] = {
        {1, "", 0},        {3, "", 1},        {4, "", 2},       {2, "", 2}, // "CA": second char
        {1, "T<T VŁ>", 1}, {1, "T<T VD>", 2}, {1, "T<T N>", 1}, {3, "T<T C>", 0}, {1, "T<T XŁ>", 1}, {1, "T<T VZ>", 0},
    };
    for (const Case& c : cases) u4addColTag(c.field, QString::fromUtf8(c.tag), 600, QStringLiteral("K"), QString());
    const g4tHandle t = paintDocs(h);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Case i is in column i + 1, because column 0 holds the record numbers. The value the
        // table computes and the one set on the grid must agree.
        EXPECT_EQ(g4alignOf(t, i + 1), cases[i].align) << i;
        EXPECT_EQ(window->grid[0]->colAlignment(i + 1), cases[i].align) << i;
    }
}

TEST_F(PaintTest, TitleExpansion)
{
    struct Case {
        const char* title;
        QString expected;
    };
    // Read once and used for the expected texts. A number without a sign counts forward as with a
    // plus, an unknown name becomes a question mark in its brackets, and a bracket that is never
    // closed stays as it is.
    const QString today = fm4todayText();
    const Case cases[] = {
        {"Dziś <T>", "Dziś " + today},
        {"<T-1>", fm4addDaysText(today, -1)},
        {"do <T+7>!", "do " + fm4addDaysText(today, 7) + "!"},
        {"<X> a <T1>", "<?> a " + fm4addDaysText(today, 1)},
        {"bez <zamknięcia", "bez <zamknięcia"},
    };
    for (const Case& c : cases) EXPECT_EQ(g4titleText(QString::fromUtf8(c.title)), c.expected) << c.title;
    // Checked against a literal as well, because the cases above get their expected dates from the
    // same date functions and could not show an error there.
    EXPECT_EQ(g4titleText(QStringLiteral("<T-1>")), QStringLiteral("14.12.2026"));
}

TEST_F(PaintTest, AColumnOfFieldZeroEndsTheProgramWith4001)
{
    const dbHndl h = makeDocs(3);
    u4newTblDef(h, 1, 1, 0, QString());
    u4addCol(1, 900, QStringLiteral("A"), QString());
    u4addCol(0, 900, QStringLiteral("B"), QString());
    // Answers the error box in advance. The end of the program is only counted in ends, so the
    // test can go on and look at what is left.
    ib7seam::answer(IB7_YES);
    const g4tHandle t = paintDocs(h);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const QString shown = ib7seam::boxes()[0].title + ib7seam::boxes()[0].description;
    EXPECT_TRUE(shown.contains(QStringLiteral("4001"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Błędna definicja tabeli - proszę zamknąć aplikację")));
    EXPECT_EQ(g4tableDb(1), 0); // the slot was cleared
}

TEST_F(PaintTest, TwentyLiveTablesAndNoMore)
{
    const dbHndl h = makeDocs(2);
    declareDocs(h);
    TableWindow& w = showWindow(21);
    // Tables get the numbers 1 to 20 in the order they are painted, so grid n holds table n + 1.
    for (int n = 0; n < 20; ++n) {
        std::int16_t def = 1;
        EXPECT_EQ(u4paintTable(h, w.grid[size_t(n)], def, 1), n + 1);
    }
    std::int16_t def = 1;
    EXPECT_EQ(u4paintTable(h, w.grid[20], def, 1), 0);
    // A refused table shows up in the handle's caption as 0, and the number returned is 0 too.
    EXPECT_EQ(w.handle[20]->caption(), QStringLiteral("0"));
    // Twenty tables share this database; the lookup returns the lowest number.
    EXPECT_EQ(g4tableOfDb(h), 1);
    EXPECT_EQ(g4tableOfGrid(w.grid[5]), 6);
    EXPECT_EQ(g4detach(3), h);
    // Detaching frees number 3 for the grid that was refused before.
    EXPECT_EQ(u4paintTable(h, w.grid[20], def, 1), 3);
}

TEST_F(PaintTest, CellAccessByField)
{
    // A table of 60 fields: field 60 has a column, field 61 is served by the program.
    static std::vector<QByteArray> names;
    std::vector<FIELD4INFO> fields;
    for (int i = 1; i <= 60; ++i) names.push_back(QByteArray("F") + QByteArray::number(i));
    for (const QByteArray& n : names) fields.push_back({n.constData(), 'C', 6, 0, 0});
    // The entry with a null name ends the field list.
    fields.push_back({nullptr, 0, 0, 0, 0});
    const dbHndl h = tables.create("WIDE", fields.data());
    // The order matters: the append is started, the record blanked, the fields written, and only
    // then is the record added. Blanking later would wipe the two texts.
    cb::d4appendStartVB(dbData(h), 0);
    cb::d4blank(dbData(h));
    z4writeStr(QStringLiteral("sixty"), h, 60);
    z4writeStr(QStringLiteral("12,50"), h, 2);
    cb::d4append(dbData(h));
    cb::d4flush(dbData(h));
    z4top(h);
    u4newTblDef(h, 1, 1, 0, QString());
    u4addCol(2, 900, QStringLiteral("Dwa"), QString());
    u4addCol(60, 900, QStringLiteral("Sześćdziesiąt"), QString());
    u4addCol(61, 900, QStringLiteral("Wirtualne"), QString());
    // Serves the virtual field: the hook finds the field number in evntI[2] and answers in
    // evntS[1], so field 61 reads as v61.
    during = [](int code) {
        if (code == EVNT_VFIELD_READ) evntS[1] = QStringLiteral("v%1").arg(evntI[2]);
    };
    const g4tHandle t = paintDocs(h);
    EXPECT_EQ(g4fieldCol(t, 60), 2);
    // Field 61 is painted in column 3 but has no column for lookups by field. That is why
    // g4getCell gives an empty text and g4setCell refuses, while g4getField asks the program
    // through the event.
    EXPECT_EQ(g4fieldCol(t, 61), 0);
    EXPECT_EQ(g4getCell(t, 60), QStringLiteral("sixty"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("v61"));
    EXPECT_TRUE(g4setCell(QStringLiteral("inny"), t, 60));
    EXPECT_EQ(cell(1, 2), QStringLiteral("inny"));
    EXPECT_EQ(g4getCell(t, 61), QString());
    EXPECT_FALSE(g4setCell(QStringLiteral("x"), t, 61));
    events.clear();
    EXPECT_EQ(g4getField(t, 61), QStringLiteral("v61"));
    EXPECT_EQ(count(EVNT_VFIELD_READ), 1);
    EXPECT_EQ(g4getField(t, 5), QString()); // no column: read from the record (empty)
    EXPECT_EQ(g4cellCur(t, 2), Money::fromText(u"12.50").value());
    EXPECT_EQ(g4fieldLen(t, 1), 6);
    // Reading and writing cells by field must leave the cursor where it was.
    EXPECT_EQ(window->grid[0]->row(), 1);
    EXPECT_EQ(window->grid[0]->col(), 1);

    // The edit mask: a read-only field shows its text in red, else the field's mask.
    auto* editor = window->control(QStringLiteral("TEdit"), 0);
    // Flag 16 makes field 60 read-only, so column 2 gives its text and the red colour. Column 1,
    // field 2, has no mask and must set the colour back to black.
    dbFields[h][60].flags = 16;
    {
        G4Suppress s(1);
        window->grid[0]->setCol(2);
    }
    EXPECT_EQ(g4editMask(t, 2), QStringLiteral("inny"));
    EXPECT_EQ(editor->foreColor(), forms::rgb(255, 0, 0));
    EXPECT_EQ(g4editMask(t, 1), QString());
    EXPECT_EQ(editor->foreColor(), forms::rgb(0, 0, 0));
}

TEST_F(PaintTest, RowReadAnswers)
{
    const dbHndl h = makeDocs(5);
    declareDocs(h);
    const g4tHandle t = paintDocs(h);
    ASSERT_EQ(cell(2, 1), docNumber(2));
    struct Case {
        // The program's answer to the row event: 0 paints by the record number, 1 leaves the row
        // alone, and 2 paints even with no valid number.
        int answer;
        std::int32_t rec;
        QString col0, col1;
    };
    const Case cases[] = {
        {2, 0, QString(), docNumber(3)}, // forced, no record number
        {1, 3, QStringLiteral("2"), docNumber(2)}, // untouched
        {0, 0, QString(), QString()}, // not forced, record 0: blanked
        {0, 3, QStringLiteral("3"), docNumber(3)},
        {2, -3, QString(), docNumber(3)}, // a negative number shows the mark
    };
    for (const Case& c : cases) {
        // No hook or answer is set at this point, so the row really is repainted. Each case then
        // starts from record 2, and an untouched row can be told from one painted with record 3.
        g4paintRow(t, 2, 2); // back to record 2 first
        during = [&c](int code) {
            if (code == EVNT_ROW_READ) evntL[0] = c.rec;
        };
        answer[EVNT_ROW_READ] = c.answer;
        // The record to paint is chosen here, since the call below passes 0 as its number. The
        // hook then replaces only the number in evntL[0].
        z4go(h, 3);
        g4paintRow(t, 0, 2);
        // The hook refers to the loop's case and has to be removed before the next round starts.
        during = nullptr;
        answer.erase(EVNT_ROW_READ);
        EXPECT_EQ(cell(2, 0), c.col0) << c.answer << " " << c.rec;
        EXPECT_EQ(cell(2, 1), c.col1) << c.answer << " " << c.rec;
        EXPECT_EQ(hasPicture(2, 2), c.rec < 0) << c.answer << " " << c.rec;
    }
}

TEST_F(PaintTest, PaintingBelowAnEmptyRowTwice)
{
    const dbHndl h = makeDocs(3);
    declareDocs(h);
    const g4tHandle t = paintDocs(h);
    forms::Grid* g = window->grid[0];
    // Rows 1..3 show the records, row 4 on are blank.
    EXPECT_EQ(cell(3, 1), docNumber(3));
    EXPECT_EQ(cell(4, 0), QString());
    const int rows = g->rows();
    // Starts one past the last row, so the grid has to grow by one. The second call starts at the
    // new end, returns 0 and adds nothing, so repeated calls do not pile up empty rows.
    EXPECT_EQ(g4paintRows(t, rows, 5), 1); // one blank row stays below
    EXPECT_EQ(g->rows(), rows + 1);
    EXPECT_EQ(g4paintRows(t, g->rows(), 5), 0);
    EXPECT_EQ(g->rows(), rows + 1);
}

TEST_F(PaintTest, MemoryTablesAreNotPaintedAndHideTheirSkipBar)
{
    const dbHndl h = makeDocs(5);
    declareDocs(h);
    u4addRange(h, 1, QStringLiteral("Od FV000003"), QString(), RANGE_KEYS, QStringLiteral("NR"), 0,
               QStringLiteral("FV000003"), QStringLiteral("FV000005"));
    TableWindow& w = showWindow();
    std::int16_t def = 1;
    const g4tHandle t = u4paintTable(h, w.grid[0], def, G4K_MEMORY);
    ASSERT_GT(t, 0);
    EXPECT_EQ(cell(1, 0), QString());
    // No row is read from the table at all, and the skip bar and its two buttons are hidden with
    // it.
    EXPECT_EQ(count(EVNT_ROW_READ), 0);
    EXPECT_FALSE(w.skip[0]->visible());
    EXPECT_FALSE(w.control(QStringLiteral("BTop"), 0)->visible());
    EXPECT_FALSE(w.control(QStringLiteral("BBottom"), 0)->visible());
    // The range is still set on the database, although the grid does not show its records.
    EXPECT_EQ(dbRanges[h].tag, QStringLiteral("NR"));
    EXPECT_EQ(g4paintRows(t, 1, 3), 0);
}

TEST_F(PaintTest, ClearRefreshColumnsRowHeightsAndSwitching)
{
    // The second argument makes record 4 a deleted one, which the grid marks with a picture.
    const dbHndl h = makeDocs(8, true);
    declareDocs(h);
    u4newTblDef(h, 2, 1, 0, QStringLiteral("Krótka"));
    u4addCol(2, 2000, QStringLiteral("Kontrahent"), QString());
    u4setTblDefOpt(h, 2, 4, 400);
    const g4tHandle t = paintDocs(h);
    forms::Grid* g = window->grid[0];
    EXPECT_TRUE(hasPicture(4, 1)); // the deleted record
    EXPECT_FALSE(hasPicture(3, 1));

    // A column repainted: the program's answer to event 1 stops it.
    z4go(h, 2);
    z4writeStr(QStringLiteral("zmieniony"), h, 1);
    // Only the record has changed so far; the cell keeps the old text until the column is
    // repainted.
    z4flush(h);
    EXPECT_EQ(g4refreshCol(t, 1), 1);
    EXPECT_EQ(cell(2, 1), QStringLiteral("zmieniony"));
    answer[EVNT_ROW_READ] = 1;
    EXPECT_EQ(g4refreshCol(t, 1), 0);
    answer.erase(EVNT_ROW_READ);

    g4setRowHeight(t, 100);
    // 180 is the smallest row height, so 100 is raised to it. At 600 fewer rows fit the grid, and
    // their number goes down.
    EXPECT_EQ(g->rowHeight(1), 180);
    const int rowsAt180 = g->rows();
    g4setRowHeight(t, 600);
    EXPECT_LT(g->rows(), rowsAt180);

    // The table keeps its number while its columns are replaced. Field 1 has no column any more
    // and field 2 moves from column 2 to column 1.
    EXPECT_EQ(g4modifyTable(t, h, 2), t);
    EXPECT_EQ(g4colCount(t), 1);
    EXPECT_EQ(g4fieldCol(t, 1), 0);
    EXPECT_EQ(g4fieldCol(t, 2), 1);
    EXPECT_EQ(g4setFlags(t, 0), 4);
    // The height declared with the second definition replaces the 600 set by hand.
    EXPECT_EQ(g->rowHeight(1), 400);
    g4paintTable(t);
    g4refresh(t);
    // One data column between the record column and the wide last one.
    EXPECT_EQ(g->cols(), 3);
    EXPECT_EQ(cell(1, 1), QString::fromUtf8("Piekarnia Źdźbło"));

    g4clear(t);
    EXPECT_EQ(cell(1, 0), QString());
    EXPECT_EQ(g->row(), 1);
    EXPECT_EQ(g->col(), 1);
    EXPECT_TRUE(plain.isEmpty()) << plain.join('|').toStdString();
}

TEST_F(PaintTest, LayoutErrorsShowThePlainBoxAndTheWorkGoesOn)
{
    const dbHndl h = makeDocs(3);
    // The grid has only four columns here, the two data columns and one on each side, so five
    // fixed ones cannot be set.
    u4newTblDef(h, 1, 5, 0, QString()); // five fixed columns over two data columns
    u4addCol(1, 900, QStringLiteral("A"), QString());
    u4addCol(2, 900, QStringLiteral("B"), QString());
    const g4tHandle t = paintDocs(h);
    // The failed step is reported with its place in the code, but the table is still created and
    // gets a number.
    EXPECT_GT(t, 0);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain[0].startsWith(QStringLiteral("g4paintTable:380,"))) << plain.join('|').toStdString();
}

TEST_F(PaintTest, StatusLineKinds)
{
    TableWindow& w = showWindow();
    // The numbers after the control give the column for each section, and -1 means the section is
    // not shown. The highest column is 2, so the control gets 3 columns.
    st7init(w.status, 0, 1, 2, -1, -1, -1);
    EXPECT_EQ(w.status->cols(), 3);
    // Section 3 has -1, so the text is dropped and no column is added for it.
    st7setText(QStringLiteral("trzy"), 3);
    EXPECT_EQ(st7getText(3), QString());
    EXPECT_EQ(w.status->cols(), 3);

    st7init(w.status, 0, 1, 3, -1, -1, -1);
    // Section 2 now goes to column 3, which a control of 2 columns does not have. Setting the text
    // widens it to 4 columns and shares the width equally between them.
    w.status->setCols(2);
    st7setText(QStringLiteral("Zestaw"), 2);
    EXPECT_EQ(w.status->cols(), 4);
    EXPECT_EQ(st7getText(2), QStringLiteral("Zestaw"));
    EXPECT_EQ(w.status->colWidth(0), w.status->width() / 4);
    EXPECT_EQ(w.status->colWidth(3), w.status->width() / 4);

    int l = -1, tp = -1, wd = -1, ht = -1;
    // A value of -1 leaves that measure as it is and is replaced by the real one on return.
    st7move(l, tp, wd, ht);
    EXPECT_EQ(l, w.status->left());
    EXPECT_EQ(wd, w.status->width());
    int l2 = 120, t2 = -1, w2 = 6000, h2 = -1;
    st7move(l2, t2, w2, h2);
    EXPECT_EQ(w.status->left(), 120);
    // The columns are shared out again after the move: 6000 / 4 = 1500.
    EXPECT_EQ(w.status->colWidth(1), 1500);

    st7init(w.sign, 0, 1, 2, 3, 4, 5);
    st7setText(QStringLiteral("pierwszy"), 0);
    st7setText(QStringLiteral("drugi"), 1);
    // This control has a single caption, so all sections write to the same place: the last text
    // wins and is also what section 0 returns.
    EXPECT_EQ(w.sign->caption(), QStringLiteral("drugi"));
    EXPECT_EQ(st7getText(0), QStringLiteral("drugi"));

    st7init(w.skip[0], 0, 1, 2, 3, 4, 5); // not a status control
    // With an unsuitable control the status line has no target: texts are dropped and reading
    // gives an empty one.
    EXPECT_EQ(st7control(), nullptr);
    st7setText(QStringLiteral("nic"), 0);
    EXPECT_EQ(st7getText(0), QString());
}

} // namespace
