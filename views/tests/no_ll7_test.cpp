// The empty twin of the lookup lists: every procedure answers 0 and nothing is hooked,
// so a bound field never opens a list.
#include "views/tests/g4ev_fixture.h"
#include "views/fwviews.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"
#include "views/g4editor.h"

#include "platform/forms/maskedit.h"
#include "ui/MV_UTILS.h"

#include <QTest>

namespace {

// Calls the lookup functions directly and expects 0, false or null from them, then types into a
// field that a program tried to bind to a list and expects plain cell editing.
TEST(NoLL7, TheTwinAnswersNothingAndHooksNothing)
{
    forms::testing::app();
    // Empties the hooks first, so finding fieldList and boxOpen unset below shows that ll7init did
    // not set them.
    c7resetForTests();
    ll7init(4);
    EXPECT_EQ(ll7addDef(1, QStringLiteral("NAZWA"), 1, 0, 0), 0);
    EXPECT_EQ(ll7addFieldDef(1, 2, 1, QStringLiteral("NAZWA"), 1, 0, 0), 0);
    EXPECT_EQ(ll7fieldHndl(1, 2), 0);
    EXPECT_EQ(ll7searchStateGet(), 0);
    EXPECT_FALSE(ll7isBusy());
    EXPECT_FALSE(bool(c7hooks().fieldList));
    EXPECT_FALSE(bool(c7hooks().boxOpen));
    forms::Form f;
    EXPECT_EQ(ll7addPanel(f, 0), nullptr);
    EXPECT_TRUE(ll7Def.empty());
}

class NoListInEditor : public viewstest::EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        g4edResetForTests();
        fw7install({fw7CellEditor});
    }
};

TEST_F(NoListInEditor, TheCellEditorOpensNoList)
{
    open(3);
    ll7init(2);
    // h is an open table here, so the 0 is not caused by a bad handle.
    EXPECT_EQ(ll7addFieldDef(h, 2, h, QStringLiteral("NAME"), 1, 3300, 0), 0);
    place(1, 2);
    driver->type(QStringLiteral("DTable"), 0, QStringLiteral("a"));
    QTest::keyClick(QApplication::focusWidget(), 'b');
    forms::testing::processEvents();
    auto* editor = window->get<forms::MaskEdBox>(QStringLiteral("TEdit"), 0);
    ASSERT_TRUE(editor->visible());
    EXPECT_EQ(editor->text(), QStringLiteral("ab"));
    EXPECT_FALSE(ut7tagHas(editor->tag(), QStringLiteral("L")));
    // With no list to take the key, Enter reaches the editor and ab is stored in row 1, column 2.
    driver->key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), QStringLiteral("ab"));
}

} // namespace
