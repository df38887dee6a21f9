// A program that carries the pop-up menu module links it instead of the empty twin:
// the form dispatch then hands the chosen row of a "PM" grid to it with the run flag -1.

#include <QWidget>

#include "ui/NO_POPUP.h"
#include "ui/tests/frm_fixture.h"

#include "platform/forms/forms.h"

namespace {
std::vector<std::pair<QObject*, int>> g_rows;
class Popup : public uitest::FrmTest { };
} // namespace

// Stands in for the real pop-up menu module in this test binary.
void pm7rowClick(QObject* grid, int16 runFlag) { g_rows.emplace_back(grid, runFlag); }

TEST_F(Popup, RowGoesToTheLinkedModule)
{
    forms::Form f(QStringLiteral("Menu"));
    auto* grid = f.add<forms::ListBox>(QStringLiteral("Popup"));
    grid->setTag(QStringLiteral("PM<C 1>"));
    fr7setupForm(f, 1);
    fr7click(*grid);
    ASSERT_EQ(g_rows.size(), 1u);
    EXPECT_EQ(g_rows[0].first, grid);
    EXPECT_EQ(g_rows[0].second, -1);
    EXPECT_TRUE(events.empty());
}
