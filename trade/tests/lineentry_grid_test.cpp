// Line entry as a user does it: an invoice's lines grid on a table window offscreen, the
// documents program's part of the event hook standing in (rows, cell texts, entries),
// real keys typed into the cells.

#include "trade/AP_TOWED.h"
#include "views/fwviews.h"

#include "lines_fixture.h"

#include "views/MV_G4.h"
#include "views/MV_G4EV.h"
#include "views/g4editor.h"
#include "views/g7memory.h"
#include "views/tabledefs.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/maskedit.h"
#include "platform/forms/picture.h"
#include "ui/MV_FRM.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace tradetest;

namespace {

// The document window's lines grid with its companions.
class LinesWindow : public forms::Form {
public:
    // Builds the grid first, then its companions, which are all hidden, so the grid is the one
    // control to be seen and to take keys when the window is shown. The name and index given here
    // count: enter() addresses the grid as "DTable", 0.
    LinesWindow() : forms::Form(QStringLiteral("MVTblFrm"))
    {
        setCaption(QStringLiteral("Faktura VAT"));
        move(0, 0, 10800, 4200);
        grid = add<forms::Grid>(QStringLiteral("DTable"), 0);
        grid->setTag(QStringLiteral("T"));
        grid->move(60, 60, 10560, 3600);
        auto* e = add<forms::MaskEdBox>(QStringLiteral("TEdit"), 0);
        e->setTag(QStringLiteral("E"));
        e->setVisible(false);
        add<forms::TextBox>(QStringLiteral("TEdBack"), 0)->setVisible(false);
        auto* s = add<forms::VScrollBar>(QStringLiteral("SSkip"), 0);
        s->setVisible(false);
        add<forms::Label>(QStringLiteral("TblHndl"), 0)->setVisible(false);
        add<forms::Image>(QStringLiteral("DelMark"))->setVisible(false);
        add<forms::Label>(QStringLiteral("TUndo"))->setVisible(false);
    }
    forms::Grid* grid = nullptr;
};

// Joins a real grid window to the line entry code. SetUp() writes goods and stock, declares the
// columns and registers the event program; the test then calls openInvoice(), which has to come
// before col(), cell(), walkTo() or enter(), because those use the window, the driver and the
// table handle it creates.
class LineEntryGridTest : public LinesFixture {
protected:
    std::unique_ptr<LinesWindow> window;
    std::unique_ptr<forms::testing::FormDriver> driver;
    g4tHandle t = 0;

    void SetUp() override
    {
        LinesFixture::SetUp();
        tow__edResetForTests();
        g4resetForTests();
        g4evResetForTests();
        fw7install({fw7Grids});
        g4edResetForTests();
        fw7install({fw7CellEditor, fw7MemoryGrids});
        // Rights matter to the price column: on a V document its flag word becomes 32 with right
        // 32 and 16 without it, and the test types into that column.
        a4setAllRights();
        // The goods of the invoice: A and B of the data set, two more with bar codes.
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", 10},
                {"NRT", QStringLiteral("KL-10")},
                {"NAZWA", QStringLiteral("Klej montażowy")},
                {"JEDNOSTKA", 1},
                {"GRUPA", 2},
                {"VAT", 2},
                {"CENA", 14.0},
                {"FLAGS", QStringLiteral("0")}});
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", 11},
                {"NRT", QStringLiteral("TI-11")},
                {"NAZWA", QStringLiteral("Taśma izolacyjna")},
                {"JEDNOSTKA", 1},
                {"GRUPA", 2},
                {"VAT", 2},
                {"CENA", 3.5},
                {"KODPAS", QStringLiteral("5901234")},
                {"FLAGS", QStringLiteral("0")}});
        append(hTowHurt,
               {{"IDLAN", fl4.branchId},
                {"IDT", 12},
                {"NRT", QStringLiteral("WR-8")},
                {"NAZWA", QStringLiteral("Wiertło 8 mm")},
                {"JEDNOSTKA", 1},
                {"GRUPA", 2},
                {"VAT", 2},
                {"CENA", 6.2},
                {"FLAGS", QStringLiteral("0")}});
        // A quantity typed on a V document is cut to the stock, so the new goods need stock
        // records as well; 50 is far above what the test enters.
        for (std::int32_t goods : {10, 11, 12})
            append(hTowMag,
                   {{"IDLAN", fl4.branchId},
                    {"IDM", ids::magMain},
                    {"IDT", goods},
                    {"ILOSC", 50.0},
                    {"DYSP", 50.0},
                    {"BLOK", QStringLiteral("_")},
                    {"FLAGS", QStringLiteral("0")}});
        // Goods A gets its bar code in six digits, while the test types "123": the lookup pads
        // that to 000123.
        const std::int32_t a = cardRec(ids::goodsA);
        ASSERT_EQ(z4lock(hTowHurt, a), 0);
        z4writeStr(QStringLiteral("000123"), hTowHurt, 21);
        z4flush(hTowHurt);
        z4unlock(hTowHurt);

        declareLinesGrid();
        registerProgram(
            [this](int16& code, int16&, int16& handle, int16& result) {
                // Events of other tables pass with their result untouched.
                if (handle != hTowDok) return;
                switch (code) {
                    case EVNT_G7_LOAD_BEGIN: result = tow__RowCount(false); break;
                    case EVNT_ROW_READ: result = tow__RowRecNo(); break;
                    // evntI[2] is the field and evntI[1] the line number; the text goes back in
                    // evntS[1]. The last argument, 0, picks the document's own lines, where 1
                    // would pick the source lines.
                    case EVNT_VFIELD_READ: evntS[1] = tow__CellText(evntI[2], evntI[1], 0); break;
                    case EVNT_C7_NODEF:
                    case EVNT_C7_VALIDATE:
                        evntS[1].clear();
                        // evntS[1] is emptied first, so that a text left by an earlier event can't
                        // pass for this entry's answer. tow__FieldChange gives its answer as
                        // digits, such as "2" for an accepted entry or "5" for a refused one, and
                        // the hook hands it on as a number.
                        result = static_cast<int16>(tow__FieldChange(evntI[2], evntS[0]).toInt());
                        break;
                    default: break;
                }
            },
            [] {});
    }

    void TearDown() override
    {
        // The driver refers to the window, so it goes first; the window goes before the grid state
        // is reset.
        driver.reset();
        window.reset();
        g4resetForTests();
        LinesFixture::TearDown();
    }

    // The field declarations and the column set of the documents program's lines grid.
    void declareLinesGrid()
    {
        const struct {
            int field;
            const char* kind;
            int flags;
        } fields[]
            = {{30, "VC ", 16}, {32, "VC ", 0},  {31, "VN ", 16}, {33, "VC ", 0},  {34, "VC ", 16}, {35, "VN ", 0},
               {37, "VC ", 32}, {36, "VŁ ", 32}, {38, "VN ", 16}, {39, "VD ", 16}, {40, "VN ", 16}, {41, "VN ", 16}};
        // The kinds are three characters wide, trailing blank included, and one holds a Polish
        // letter, hence the UTF-8 conversion.
        for (const auto& f : fields)
            u4setField(hTowDok, f.field, QString::fromUtf8(f.kind), static_cast<std::int16_t>(f.flags), QString());
        u4newTblDef(hTowDok, 1, 2, 0, QStringLiteral("Towary netto"));
        const struct {
            int field, width;
            const char* title;
        } cols[] = {{30, 5, "Idt"},         {31, 400, "Poz"},  {32, 900, "Numer"},   {33, 2220, "Nazwa towaru/usługi"},
                    {35, 705, "Ilość"},     {34, 405, "J.M."}, {37, 645, "Rabat"},   {36, 960, "Cena netto"},
                    {38, 960, "War.netto"}, {39, 435, " VAT"}, {41, 960, "War.Vat"}, {40, 960, "W.brutto"}};
        // u4addCol names no table, so these calls must follow u4newTblDef. The order is not that
        // of the field numbers (37 stands before 36, 41 before 40), so a column is always looked
        // up by its field.
        for (const auto& c : cols) u4addCol(c.field, c.width, QString::fromUtf8(c.title), QString());
    }

    void openInvoice()
    {
        ASSERT_EQ(dok__New(QStringLiteral("V"), 0), 0);
        window = std::make_unique<LinesWindow>();
        fr7setupForm(*window, 1);
        window->show();
        g4evSetupTableWindow(*window);
        std::int16_t def = 1;
        t = u4paintTable(hTowDok, window->grid, def, G4K_MEMORY | G4K_NO_EDIT_STATE);
        ASSERT_GT(t, 0);
        TowEdHooks h;
        h.currentRow = [this] { return window->grid->row() - window->grid->fixedRows() + 1; };
        // The cursor moves once the grid has finished with the cell.
        h.gotoCell = [this](std::int32_t row, int field) {
            // Row and field are captured by value because the move runs after this call has
            // returned. With the window as context, a move still waiting is dropped when the
            // window is destroyed.
            QTimer::singleShot(0, window.get(), [this, row, field] {
                g4gotoRow(t, row + window->grid->fixedRows() - 1, g4fieldCol(t, field), false);
            });
        };
        tow__setEdHooks(h);
        DokLineHooks lines;
        lines.paintRow = [this](std::int32_t row) { g4paintRow(t, 0, row + window->grid->fixedRows() - 1); };
        lines.paintPositions = [this] { g4refreshCol(t, g4fieldCol(t, 31)); };
        tow__setHooks(lines);
        // Reading comes after the hooks are set and the program is registered, since the program
        // supplies the row count and cell texts.
        ASSERT_EQ(g7ReadTable(t, true), 0);
        driver = std::make_unique<forms::testing::FormDriver>(*window);
        window->grid->setFocus();
        forms::testing::processEvents();
    }

    forms::Grid* g() { return window->grid; }
    int col(int field) { return g4fieldCol(t, field); }
    QString cell(int row, int field)
    {
        // The grid gives the text of its current cell, so the cursor is moved there and put back.
        // The guard lives to the end of the method and so covers the moves back too.
        G4Suppress s(1);
        const int r = g()->row(), c = g()->col();
        g()->setRow(row);
        g()->setCol(col(field));
        const QString text = g()->text();
        g()->setRow(r);
        g()->setCol(c);
        return text;
    }

    // The cursor walks to a row's cell with the arrow keys.
    void walkTo(std::int32_t row, int field)
    {
        // Both loops stop after 40 keys, ample for the 12 columns, so a cursor that is stuck fails
        // the checks below instead of hanging the test.
        const int target = col(field);
        for (int guard = 0; guard < 40 && g()->row() != row; ++guard)
            driver->key(g()->row() < row ? Qt::Key_Down : Qt::Key_Up);
        for (int guard = 0; guard < 40 && g()->col() != target; ++guard)
            driver->key(g()->col() < target ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(g()->row(), row);
        ASSERT_EQ(g()->col(), target);
    }

    // Types a text into the current cell and presses Enter.
    void enter(const QString& text)
    {
        // The first character goes to the grid, the rest to whatever holds the focus by then,
        // asked anew for each one: for "12,50" the grid gets "1". A one-character text skips the
        // loop.
        driver->type(QStringLiteral("DTable"), 0, text.left(1));
        for (QChar ch : text.mid(1)) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClicks(w, QString(ch));
        }
        driver->key(Qt::Key_Return);
        // Runs the cursor move that gotoCell put off, so callers can check the new position at
        // once.
        forms::testing::processEvents();
    }
};

TEST_F(LineEntryGridTest, AnInvoiceOfFiveLines)
{
    ib7seam::setDefault(IB7_OK);
    openInvoice();
    // With one heading row, grid rows and line numbers are equal, which the walks and cell() calls
    // below rely on.
    ASSERT_EQ(g()->fixedRows(), 1);
    struct Line {
        int field;
        const char* typed;
        int next; // where the cursor went
    };
    // By bar code, number, name, bar code and name.
    const Line typed[] = {{32, "123", 35}, {32, "B-200", 33}, {33, "klej", 33}, {32, "5901234", 35}, {33, "wiert", 33}};
    for (int i = 0; i < 5; ++i) {
        walkTo(i + 1, typed[i].field);
        enter(QString::fromUtf8(typed[i].typed));
        ASSERT_EQ(dokLines.count, i + 1) << typed[i].typed;
        EXPECT_EQ(g()->row(), i + 1) << typed[i].typed;
        EXPECT_EQ(g()->col(), col(typed[i].next)) << typed[i].typed;
        driver->key(Qt::Key_Escape);
    }
    // A quantity, a price and a discount changed.
    walkTo(2, 35);
    enter(QStringLiteral("4"));
    walkTo(3, 36);
    enter(QStringLiteral("12,50"));
    walkTo(1, 37);
    enter(QStringLiteral("10"));
    forms::testing::processEvents();

    const struct {
        const char *nrt, *name, *qty, *discount, *price, *net, *vat, *gross;
    } rows[] = {
        {"A-100", "Śruba M6", "1", "10%", "0,45", "0,45", "0,10", "0,55"},
        {"B-200", "Nakrętka M6", "4", "0%", "0,20", "0,80", "0,18", "0,98"},
        {"KL-10", "Klej montażowy", "0", "10,71%", "12,50", "0", "0", "0"}, // 12.50 of 14.00
        {"TI-11", "Taśma izolacyjna", "1", "0%", "3,50", "3,50", "0,77", "4,27"},
        {"WR-8", "Wiertło 8 mm", "0", "0%", "6,20", "0", "0", "0"},
    };
    for (int r = 1; r <= 5; ++r) {
        const auto& e = rows[r - 1];
        SCOPED_TRACE(r);
        EXPECT_EQ(cell(r, 31), QString::number(r));
        EXPECT_EQ(cell(r, 32), QString::fromUtf8(e.nrt));
        EXPECT_EQ(cell(r, 33), QString::fromUtf8(e.name));
        // A zero quantity is shown as "0" and not left blank, which tow__CellText does only for a
        // correction or a kind that keeps zero quantities.
        EXPECT_EQ(cell(r, 35), QString::fromUtf8(e.qty));
        EXPECT_EQ(cell(r, 37), QString::fromUtf8(e.discount));
        EXPECT_EQ(cell(r, 36), QString::fromUtf8(e.price));
        EXPECT_EQ(cell(r, 38), QString::fromUtf8(e.net));
        EXPECT_EQ(cell(r, 41), QString::fromUtf8(e.vat));
        EXPECT_EQ(cell(r, 40), QString::fromUtf8(e.gross));
        EXPECT_EQ(cell(r, 39), QStringLiteral("22%"));
    }
    // The lines of quantity 0 count as well.
    EXPECT_EQ(OpenDok.ILEPOZ, 5);
    EXPECT_FALSE(driver->screenshot(QStringLiteral("lineentry_invoice")).isEmpty());
}

} // namespace
