// A lookup list opened from the cell editor of a table window: it lies over the grid,
// which becomes its back control, and closing the editor after it enables the skip bar.
#include "views/tests/g4ev_fixture.h"
#include "views/fwviews.h"

#include "views/MV_LL7.h"
#include "views/g4editor.h"

#include "platform/forms/maskedit.h"
#include "ui/MV_UTILS.h"

#include <QTest>

namespace {

// Gives a grid field a lookup list over a second table, types two letters into that field's cell
// and closes what opened with two Escapes. The first letter goes to the grid and brings up the
// cell editor, the second goes to whatever has the focus by then. Each Escape takes away one
// layer, the list before the editor, so the order of the two key presses matters.
class ListInEditor : public viewstest::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        // ll7Def is global, so definitions left by another test are dropped here and this test's
        // own are dropped in TearDown.
        ll7resetForTests();
        g4edResetForTests();
        fw7install({fw7CellEditor});
    }
    void TearDown() override
    {
        EventsTest::TearDown();
        ll7resetForTests();
    }
};

TEST_F(ListInEditor, ClosingTheEditorAfterAListEnablesTheSkipBar)
{
    // Both arrays end with an entry whose name is null, which stands in for a count.
    static const FIELD4INFO fields[] = {{"NAZWA", 'C', 20, 0, 0}, {nullptr, 0, 0, 0, 0}};
    static const TAG4INFO tags[] = {{"NAZWA", "UPPER(NAZWA)", "", 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    const dbHndl hOsoby = tables.create("OSOBY", fields, tags);
    z4test::appendKeys(hOsoby, {QStringLiteral("ABC Handel"), QStringLiteral("ABD Serwis"), QStringLiteral("Bartex")});
    open(3);
    forms::Grid* panelGrid = ll7addPanel(*window, 0);
    ll7init(2);
    const std::int16_t list = ll7addFieldDef(h, 2, hOsoby, QStringLiteral("NAZWA"), 1, 3300, 0);
    ll7addCol(list, 1, 1, 3000, QString(), QString());
    focusGrid();
    place(1, 2);
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("a"));
    QTest::keyClick(QApplication::focusWidget(), 'b');
    forms::testing::processEvents();
    auto* editor = window->get<forms::MaskEdBox>(QStringLiteral("TEdit"), 0);
    ASSERT_TRUE(editor->visible());
    ASSERT_TRUE(panelGrid->visible());
    // The number ll7addFieldDef returned is the index of its entry in ll7Def.
    EXPECT_EQ(ll7Def[size_t(list)].backCtrl.data(), g());
    EXPECT_TRUE(ut7tagHas(editor->tag(), QStringLiteral("L")));
    EXPECT_FALSE(window->skip[0]->enabled());
    forms::testing::settle();
    EXPECT_FALSE(driver->screenshot(QStringLiteral("ll7_list_in_cell_editor")).isEmpty());

    driver->key(Qt::Key_Escape); // closes the list
    EXPECT_FALSE(panelGrid->visible());
    EXPECT_TRUE(editor->visible());
    driver->key(Qt::Key_Escape); // closes the editor
    EXPECT_FALSE(editor->visible());
    EXPECT_TRUE(window->skip[0]->enabled());
}

} // namespace
