// The import program as a real process beside a suite manager (the DDE double playing
// Solvshell): a start on an empty data folder makes the tables and the import folder that
// the settings name (a folder that is gone gives way to the main folder's "import"), and
// the end by the suite writes the settings back with the line count clamped. Its ends
// without a user and on an engine error, and a second copy, are tested beside the other
// programs of the shared start (uiext/tests/start_test.cpp).

#include "import_fixture.h"

#include "ui/tests/program_station.h"

#include "platform/text/ini.h"
#include "platform/text/winpath.h"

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

TEST_F(ImpStart, TheFolderIsMadeAndTheEndWritesTheSettings)
{
    Station& s = station(QStringLiteral("ws"));
    const QString ini = s.file(QStringLiteral("Solvshell.ini"));
    ASSERT_TRUE(ini::writeString(ini, kImportSection, QStringLiteral("Katalog"), s.prog + QStringLiteral("\\nie_ma")));
    ASSERT_TRUE(ini::writeString(ini, kImportSection, QStringLiteral("MaxIloscPozycji"), QStringLiteral("20000")));
    s.start();
    ASSERT_TRUE(s.up());
    EXPECT_TRUE(QFileInfo(s.file(QStringLiteral("import"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(s.prog + QStringLiteral("/DANE/IMPORT.DBF")));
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
