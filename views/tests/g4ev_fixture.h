#pragma once
// Shared set-up of the grid-event tests: the grid layer's handlers installed in the form
// framework, a table window wired by the table-window contract, a driver that sends real
// keys and clicks to it, memory grids filled as a load would fill them, and stand-ins
// for the cell editor and the memory grids' row edits that record what they were asked.

#include "views/MV_G4EV.h"
#include "views/fwviews.h"
#include "views/tests/views_fixture.h"

#include "platform/forms/keys.h"
#include "platform/forms/screen.h"

#include "platform/forms/menu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace viewstest {

// A memory grid without the edit-state column, as the memory-grid tests open it.
constexpr int kMemory = G4K_MEMORY | G4K_NO_EDIT_STATE;

struct CellEdit {
    QString text;
    int caret = 0;
};

class EventsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        g4evResetForTests();
        fw7install({fw7Grids});
        g4hooks().beginCellEdit = [this](g4tHandle, const QString& text, int caret) { edits.push_back({text, caret}); };
        // The memory grids' row edit: an existing row (0) or a new one (10), bit 1 set.
        g4hooks().g7beginRowEdit = [](g4tHandle t, int row) -> std::int16_t {
            LiveTbl* l = g4tbl(t);
            const bool isNew = g4rowRecNo(t, row) == 0;
            l->editState = isNew ? G4E_NEW : G4E_EXISTING;
            l->editRow = l->lastRow = std::int16_t(row);
            if (row < int(l->rowStates.size())) l->rowStates[size_t(row)] |= isNew ? 3 : 1;
            return isNew ? 10 : 0;
        };
    }

    void TearDown() override
    {
        driver.reset();
        ViewsTest::TearDown();
    }

    forms::Grid* g() { return window->grid[0]; }
    std::int32_t rec(int row) { return g4rowRecNo(t, row); }

    // The documents table with n records on grid 0 of a wired table window, the grid
    // holding the focus.
    void open(int n, int kind = G4K_FILE, int fixedCols = 1)
    {
        h = makeDocs(n);
        declareDocs(h, 1, fixedCols);
        TableWindow& w = window ? *window : showWindow();
        g4evSetupTableWindow(w);
        std::int16_t def = 1;
        t = u4paintTable(h, w.grid[0], def, kind);
        driver = std::make_unique<forms::testing::FormDriver>(w);
        focusGrid();
    }

    void focusGrid()
    {
        g()->setFocus();
        forms::testing::processEvents();
    }

    // A memory grid filled with rows of records 1..n (column 0 the record number) and
    // empty rows to the grid's height plus two; every row state 0.
    void fillMemory(int n)
    {
        {
            G4Suppress s(1);
            g()->setRows(g()->fixedRows() + 1);
        }
        g4clearRow(t, 1);
        for (int i = 1; i <= n; ++i) {
            const QString text = QStringLiteral("%1\t%2\tFirma %1\t%3,00\t").arg(i).arg(docNumber(i)).arg(i * 10);
            if (i == 1) {
                G4Suppress s(1);
                const QStringList parts = text.split(QLatin1Char('\t'));
                g()->setRow(1);
                for (int c = 0; c < parts.size() && c < g()->cols(); ++c) {
                    g()->setCol(c);
                    g()->setText(parts[c]);
                }
            } else {
                g4addRow(t, text, -1);
            }
        }
        g4fillRows(t, true);
        std::fill(g4tbl(t)->rowStates.begin(), g4tbl(t)->rowStates.end(), 0);
    }

    void place(int row, int col)
    {
        G4Suppress s(1);
        g()->setRow(row);
        g()->setCol(col);
    }

    // A key through the form, with a classic code and shift word.
    void key(int code, int shift = 0) { driver->keyCode(QStringLiteral("DTable"), g()->index(), code, shift); }

    // A key held down: one press, `repeats` auto-repeated presses, one release.
    void hold(Qt::Key k, int repeats)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        for (int i = 0; i <= repeats; ++i) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(w, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
        forms::testing::processEvents();
    }

    // The centre of a cell in pixels of the grid.
    QPoint cellCentre(int r, int c)
    {
        return QPoint(1 + forms::Screen::toPixelsX(g()->colPos(c)) + forms::Screen::toPixelsX(g()->colWidth(c)) / 2,
                      1 + forms::Screen::toPixelsY(g()->rowPos(r)) + forms::Screen::toPixelsY(g()->rowHeight(r)) / 2);
    }

    // The last raised event of a code (nullptr when none).
    const Raised* last(int code) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }

    void setFlags(int field, int flags) { dbFields[h][field].flags = std::int16_t(flags); }

    // The first character typed on the grid opens the editor; the rest go to the editor.
    void typeInGrid(const QString& text)
    {
        driver->type(QStringLiteral("DTable"), g()->index(), text.left(1));
        typeHere(text.mid(1));
    }
    // Keys to whatever has the focus (the editor once it is open).
    void press(Qt::Key k, Qt::KeyboardModifiers mods = {}) { driver->key(k, mods); }
    void typeHere(const QString& text)
    {
        for (QChar ch : text) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w, ch.toLatin1());
        }
        forms::testing::processEvents();
    }

    // A settings item "SM<C name>" of the window's menu "&Preferencje".
    forms::Menu* settingsItem(const QString& name)
    {
        auto* top = window->get<forms::Menu>(QStringLiteral("mnuUstawienia"));
        if (!top) {
            top = window->add<forms::Menu>(QStringLiteral("mnuUstawienia"));
            top->setCaption(QStringLiteral("&Preferencje"));
        }
        auto* item = window->add<forms::Menu>(QStringLiteral("mnu") + name, top);
        item->setCaption(name);
        item->setTag(QStringLiteral("SM<C %1>").arg(name));
        fr7wireControl(*item);
        return item;
    }
    // Chooses a menu item by its places: its menu on the menu bar, then the item on the
    // menu that opens.
    void chooseAtPlace(forms::Menu& item)
    {
        QMenuBar* bar = window->menuBar();
        ASSERT_NE(bar, nullptr);
        const QRect top = bar->actionGeometry(item.parentMenu()->action());
        driver->clickAt(bar->mapTo(window->window(), top.center()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item.action()).center());
        forms::testing::processEvents();
    }

    std::vector<CellEdit> edits;
    std::unique_ptr<forms::testing::FormDriver> driver;
    dbHndl h = 0;
    g4tHandle t = 0;
};

} // namespace viewstest
