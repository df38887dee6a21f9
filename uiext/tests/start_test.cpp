// The starts of the programs on the shared start module, each a real process beside the
// suite manager's double: no user, and a refused start right where the program asks for one,
// end it at once before any table opened; with both it comes up on an empty data folder (its
// tables made) and a second copy leaves it alone, and an engine error after the opens there
// shows its box and ends it.

#include "ui/tests/program_station.h"

namespace {

using stationtest::Station;

struct Started {
    stationtest::Program program;
    int right; // the start right the program asks for; 0: none
};

// Names the case in the test's name.
void PrintTo(const Started& s, std::ostream* os) { *os << s.program.name; }

class ProgramStart : public stationtest::StationTest, public ::testing::WithParamInterface<Started> {
public:
    ProgramStart() : StationTest(GetParam().program) { }
};

const QString kAll(150, QLatin1Char('1'));

bool endedWithZero(Station& s)
{
    return s.ended() && s.proc.exitStatus() == QProcess::NormalExit && s.proc.exitCode() == 0;
}

TEST_P(ProgramStart, NoUserOrRightEndsItASecondCopyStaysOutAnEngineErrorEndsIt)
{
    const int right = GetParam().right;
    struct Refusal {
        const char* what;
        QString user, rights;
        QString box;
        bool whole; // the first box's title is the text, else it holds it
    };
    const Refusal refusals[] = {
        {"no user", QString(), kAll, QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."),
         true},
        {"no right", QStringLiteral("ANNA"), right != 0 ? stationtest::rightsWithout({right}) : kAll,
         QStringLiteral("uprawnie"), false},
    };
    for (const Refusal& r : refusals) {
        if (right == 0 && !r.user.isEmpty()) continue;
        SCOPED_TRACE(r.what);
        // Without a user there is no suite manager either.
        Station& s
            = station(QString::fromLatin1(r.what).replace(u' ', u'_'), QString(), r.user, r.rights, !r.user.isEmpty());
        s.start(QString(), QStringLiteral("default OK\n"));
        EXPECT_TRUE(endedWithZero(s));
        EXPECT_FALSE(s.anyOpen());
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
        if (r.whole)
            EXPECT_EQ(s.firstModal(), r.box);
        else
            EXPECT_TRUE(s.firstModal().contains(r.box)) << s.firstModal().toStdString();
    }

    Station& s = station(QStringLiteral("ws"), QString(), QStringLiteral("ADMIN"), kAll);
    s.start();
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(s.secondCopyStaysOut());
    for (QProcess* p : {&s.proc, &s.shell}) {
        p->kill();
        p->waitForFinished(10000);
    }
    s.setUser(QStringLiteral("ANNA"), kAll);
    s.startShell();
    s.start(QStringLiteral("engine-error"), QStringLiteral("default End\n"));
    EXPECT_TRUE(endedWithZero(s));
    EXPECT_TRUE(s.anyOpen());
    EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    EXPECT_TRUE(s.firstModal().startsWith(QStringLiteral("Nierozpoznany błąd nr.-70"))) << s.firstModal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStart,
                         ::testing::Values(Started{{QStringLiteral(RABATY_EXE), "Rabaty", "SUITE_RB_TRACE",
                                                    "SUITE_RB_FAULT", QStringLiteral(DDE_DOUBLE)},
                                                   97},
                                           Started{{QStringLiteral(FIRMA_EXE), "Firma", "SUITE_FA_TRACE",
                                                    "SUITE_FA_FAULT", QStringLiteral(DDE_DOUBLE)},
                                                   19},
                                           Started{{QStringLiteral(IMPORT_EXE), "Import", "SUITE_IMP_TRACE",
                                                    "SUITE_IMP_FAULT", QStringLiteral(DDE_DOUBLE)},
                                                   0}),
                         [](const ::testing::TestParamInfo<Started>& i) { return std::string(i.param.program.name); });

} // namespace
