// The dictionary program's start as a real process beside a suite manager (the DDE double
// playing Solvshell): the refusals before any table opens and an engine error after them.

#include "programs/slownik/AP_EVNT.h"

#include "ui/MV_IBOX.h"

#include "ui/tests/program_station.h"

#include <gtest/gtest.h>

namespace {

using stationtest::rightsWithout;
using stationtest::Station;

class SlStart : public stationtest::StationTest {
public:
    SlStart()
        : StationTest({QStringLiteral(SLOWNIK_EXE), "slownik", "SUITE_SL_TRACE", "SUITE_SL_FAULT",
                       QStringLiteral(DDE_DOUBLE)})
    {
    }
};

TEST_F(SlStart, RefusalsBeforeAnyTableAndAnEngineErrorAfterThem)
{
    struct Case {
        const char* what;
        QString user, rights, faults, title;
        bool opened;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QString(),
         QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."), false},
        {"no right 60", QStringLiteral("NOWAK"), rightsWithout({60}), QString(), QStringLiteral("uprawnienia"), false},
        {"engine error", QStringLiteral("NOWAK"), rightsWithout({}), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, c.rights, !c.user.isEmpty());
        s.start(c.faults, QStringLiteral("default Yes\n"));
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

} // namespace
