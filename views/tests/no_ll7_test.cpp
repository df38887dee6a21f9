// The empty twin of the lookup lists: every procedure answers 0 and nothing is hooked,
// so a bound field never opens a list.
#include "views_fixture.h"

#include "views/MV_C7.h"
#include "views/MV_LL7.h"

namespace {

TEST(NoLL7, TheTwinAnswersNothingAndHooksNothing)
{
    forms::testing::app();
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

} // namespace
