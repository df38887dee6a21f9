// The end of the suite as real processes: the stand-in suite manager's "THEEND" broadcast,
// and its disappearance, end the documents program without a question; the settings are
// written once at the end.

#include "programs/Dokument/tests/dok_fixture.h"

using namespace doktest;

namespace {

class DokTheEnd : public DokProcessTest { };

TEST_F(DokTheEnd, BroadcastEndsTheProgramWithoutAsking)
{
    Station& s = station(QStringLiteral("a"));
    seed(s);
    s.start();
    ASSERT_TRUE(s.up());
    ASSERT_TRUE(s.endBySuite());
    EXPECT_EQ(s.dok.exitCode(), 0);
    EXPECT_TRUE(s.trace().contains(QStringLiteral("end")));
    EXPECT_TRUE(s.modalBoxes().empty()); // nothing was offered for saving
}

TEST_F(DokTheEnd, SuiteManagerGoneEndsTheProgram)
{
    Station& s = station(QStringLiteral("b"));
    seed(s);
    s.start();
    ASSERT_TRUE(s.up());
    s.shell.kill();
    s.shell.waitForFinished(10000);
    ASSERT_TRUE(s.ended());
    EXPECT_TRUE(s.trace().contains(QStringLiteral("end")));
    EXPECT_TRUE(s.modalBoxes().empty());
}

} // namespace
