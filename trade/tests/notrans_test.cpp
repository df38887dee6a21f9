// The empty twin of the undo journal: nothing is journaled, an append is a plain one.

#include "trade/T_TRANS.h"
#include "trade/tests/trade_fixture.h"

#include <QFileInfo>

using namespace tradetest;

namespace {

class NoTransTest : public TradeFixture { };

TEST_F(NoTransTest, JournalsNothingAndAppends)
{
    seedAll();
    EXPECT_EQ(tr4LogRec(hOsoby, 1), 0);
    EXPECT_EQ(tr4LogNew(hOsoby, 1), 0);
    EXPECT_EQ(tr4LogLock(1, 1, "JAN", "STAN1"), 0);
    const std::int32_t count = z4recCount(hOsoby);
    ASSERT_EQ(z4appendStart(hOsoby, 0), 0);
    z4blank(hOsoby);
    EXPECT_EQ(tr4Append(hOsoby), count + 1);
    z4flush(hOsoby);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/STAN1/SYSLOG.DBF"));
}

} // namespace
