// The import program as a real process beside a suite manager (the DDE double playing
// Solvshell): no user stops it before any table opens, an engine error after the opens
// ends it with its box; a start on an empty data folder makes the tables and the import
// folder that the settings name (a folder that is gone gives way to the main folder's
// "import"), a second copy leaves the first alone, and the end by the suite writes the
// settings back with the line count clamped.

#include "import_fixture.h"

#include "ui/tests/program_station.h"

#include "platform/text/ini.h"

#include <QDir>

namespace {

using stationtest::Station;

class ImpStart : public stationtest::StationTest {
public:
    ImpStart()
        : StationTest(
            {QStringLiteral(IMPORT_EXE), "Import", "SUITE_IMP_TRACE", "SUITE_IMP_FAULT", QStringLiteral(DDE_DOUBLE)})
    {
    }
};

const QString kImportSection = QStringLiteral("Import dokumentów do Solvanta");

TEST_F(ImpStart, NoUserAndAnEngineErrorEndTheStart)
{
    struct Case {
        const char* what;
        QString user, faults, title;
        bool opened;
    };
    const Case cases[] = {
        {"no user", QString(), QString(), QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."),
         false},
        {"engine error", QStringLiteral("NOWAK"), QStringLiteral("engine-error"),
         QStringLiteral("Nierozpoznany błąd nr.-70"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station& s = station(QStringLiteral("s%1").arg(++n), QString(), c.user, QString(150, QLatin1Char('1')),
                             !c.user.isEmpty());
        s.start(c.faults);
        ASSERT_TRUE(s.ended());
        EXPECT_TRUE(s.boxed(c.title)) << s.firstModal().toStdString();
        EXPECT_EQ(s.anyOpen(), c.opened);
        EXPECT_FALSE(s.trace().contains(QStringLiteral("running")));
    }
}

TEST_F(ImpStart, TheFolderIsMadeASecondCopyStaysOutAndTheEndWritesTheSettings)
{
    Station& s = station(QStringLiteral("ws"));
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    ASSERT_TRUE(ini::writeString(ini, kImportSection, QStringLiteral("Katalog"), s.prog + QStringLiteral("\\nie_ma")));
    ASSERT_TRUE(ini::writeString(ini, kImportSection, QStringLiteral("MaxIloscPozycji"), QStringLiteral("20000")));
    s.start();
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(QFileInfo(s.file(QStringLiteral("import"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(s.prog + QStringLiteral("/DANE/IMPORT.DBF")));
    QProcess second;
    QProcessEnvironment e = s.env(QString());
    e.insert(QStringLiteral("SUITE_IMP_TRACE"), s.file(QStringLiteral("trace2.log")));
    second.setProcessEnvironment(e);
    second.start(s.file(QStringLiteral("Import")), {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(s.file(QStringLiteral("trace2.log"))));
    EXPECT_EQ(s.proc.state(), QProcess::Running);
    ASSERT_TRUE(s.endBySuite(QStringLiteral(DDETOOL_EXE)));
    EXPECT_EQ(s.trace().count(QStringLiteral("end")), 1);
    EXPECT_EQ(ini::readString(ini, kImportSection, QStringLiteral("MaxIloscPozycji"), QString()),
              QStringLiteral("9000"));
    const QString folder = ini::readString(ini, kImportSection, QStringLiteral("Katalog"), QString());
    EXPECT_TRUE(folder.endsWith(QStringLiteral("import"))) << folder.toStdString();
    EXPECT_EQ(QDir(winpath::toPosix(folder)).absolutePath(), QDir(s.file(QStringLiteral("import"))).absolutePath());
    EXPECT_EQ(ini::readString(ini, kImportSection, QStringLiteral("SelSymbol"), QString()), QStringLiteral("D"));
}

} // namespace
