/*
 * Exercises fl4readIni, which turns ini keys into the global fl4 settings and writes defaults
 * back. The fixture points the program folder at a temporary directory and clears the globals, so
 * a test starts from its own ini files, options and event handler. A test then prepares keys or a
 * handler, calls fl4readIni, and compares both sides: the fields of fl4 and the text now stored on
 * disk. Handlers and options must be set before the read, because they steer it while it runs.
 */
#include "data/BQ_FILE.h"
#include "platform/testsupport/utf8.h"

#include "platform/text/ini.h"
#include "platform/text/winpath.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_UTILS.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Folders : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString prog; // the program folder with its separator

    void SetUp() override
    {
        resetProgramForTests();
        prog = dir.path() + "/";
        fl4setProgramFolder(dir.path());
        fl4setOptions(fl4Options{});
        fl4 = fl4Settings{};
        ut7setOwnSection("Dokumenty Solvanta");
    }
    QString iniFile() const { return prog + "Solvshell.ini"; }
    // A missing key comes back as "<brak>", so comparing with that text checks whether a key was
    // written at all.
    QString get(const QString& file, const char* section, const char* key)
    {
        return ini::readString(file, u(section), u(key), "<brak>");
    }
};

} // namespace

TEST_F(Folders, FreshInstallationGetsItsDefaultsWrittenBack)
{
    fl4readIni();
    const QString main = dir.path() + "\\"; // the program folder with a backslash
    EXPECT_EQ(fl4.mainFolder, main);
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogGłówny"), main);
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogDanych"), main + "DANE\\");
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogIndeksów"), main + "DANE\\");
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogLokalny"), main + "TEMP\\");
    EXPECT_EQ(get(iniFile(), "Solvanta", "Stanowisko"), "???");
    // Unlike the keys above, this one gets no default written back.
    EXPECT_EQ(get(iniFile(), "Solvanta", "OdtwarzanieDanych"), "<brak>");
    EXPECT_EQ(get(prog + "DANE/Common.ini", "Solvanta", "TypAplikacji"), "0");
    EXPECT_EQ(fl4.reportsFolder, main + "RAPORTY\\");
    EXPECT_EQ(fl4.systemFolder, main + "SYSTEM\\");
    EXPECT_EQ(fl4.branchId, "B");
    EXPECT_EQ(get(iniFile(), "Dokumenty Solvanta", "Status"), "Idle");
}

TEST_F(Folders, ConfiguredMainFolderGetsItsBackslashAndMovesTheDefaults)
{
    // The drive stands for the test's folder, so that nothing is made outside it.
    qputenv("SUITE_DRIVE_C", dir.path().toUtf8());
    ini::writeString(iniFile(), "Solvanta", u("KatalogGłówny"), "C:\\SOLV");
    fl4readIni();
    // The mapping is needed only during the read; the check on SOLV/DANE below uses the real path.
    qunsetenv("SUITE_DRIVE_C");
    EXPECT_TRUE(QFileInfo(dir.path() + "/SOLV/DANE").isDir());
    EXPECT_EQ(fl4.mainFolder, "C:\\SOLV\\");
    EXPECT_EQ(fl4.dataFolder, "C:\\SOLV\\DANE\\");
    EXPECT_EQ(fl4.localFolder, "C:\\SOLV\\TEMP\\");
    EXPECT_EQ(fl4.reportsFolder, "C:\\SOLV\\RAPORTY\\");
    // The backslash is added in memory only: the file keeps "C:\SOLV" while fl4.mainFolder holds
    // "C:\SOLV\".
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogGłówny"), "C:\\SOLV");
}

TEST_F(Folders, WindowStyleProfileAndBalloonDelayAreNormalised)
{
    // Common.ini is written into DANE before fl4readIni has had a chance to create the folder.
    QDir(dir.path()).mkdir("DANE");
    ini::writeString(iniFile(), "Dokumenty Solvanta", "StylOkna", "1");
    ini::writeString(iniFile(), "Dokumenty Solvanta", "X", "120");
    ini::writeString(iniFile(), "MIRVA", "FLHActive", "9000");
    ini::writeString(prog + "DANE/Common.ini", "Solvanta", "TypAplikacji", "9 hurt");
    fl4readIni();
    EXPECT_EQ(fl4.winStyle, 0);
    EXPECT_EQ(fl4.winX, 120);
    EXPECT_EQ(fl4.balloonDelay, 5000);
    // Only the leading number of "9 hurt" counts, and profile 9 turns on both flags below.
    EXPECT_EQ(fl4.tradingProfile, 9);
    EXPECT_TRUE(fl4.publisherProfile);
    EXPECT_TRUE(fl4.secondProfile);

    // The index-rebuild program's build keeps the values as stored.
    fl4Options raw;
    raw.normaliseStyle = false;
    raw.capBalloonDelay = false;
    fl4setOptions(raw);
    fl4readIni();
    // Getting 1 and 9000 here also shows that the first read left the stored values alone,
    // although it used 0 and 5000.
    EXPECT_EQ(fl4.winStyle, 1);
    EXPECT_EQ(fl4.balloonDelay, 9000);
}

TEST_F(Folders, RedirectMovesEveryReadAndWriteButTheStatus)
{
    const QString other = prog + "Inny.ini";
    ini::writeString(iniFile(), "MIRVA", "Solvanta", other);
    ini::writeString(other, "Solvanta", "Stanowisko", "KASA 2");
    // The handler holds this list by reference, so it must not be called after the test body ends.
    QStringList seen;
    registerProgram(
        [&](int16& code, int16& source, int16&, int16& result) {
            result = 0;
            if (source == EVSRC_INI)
                seen << QString("%1:%2").arg(code).arg(QFileInfo(winpath::toPosix(evntS[0])).fileName());
        },
        nullptr);
    fl4readIni();
    EXPECT_EQ(fl4.iniPath, other);
    EXPECT_EQ(fl4.workstation, "KASA 2");
    EXPECT_NE(get(other, "Solvanta", "KatalogDanych"), "<brak>");
    EXPECT_EQ(get(iniFile(), "Solvanta", "KatalogDanych"), "<brak>");
    EXPECT_EQ(get(iniFile(), "Dokumenty Solvanta", "Status"), "Idle");
    EXPECT_EQ(get(other, "Dokumenty Solvanta", "Status"), "<brak>");
    // The first event still names the original file and the later two name the target, so the
    // redirect takes effect between them.
    EXPECT_EQ(seen, QStringList({"160:Solvshell.ini", "161:Inny.ini", "163:Inny.ini"}));
}

TEST_F(Folders, ProgramMayRenameTheFileAndSectionsBeforeReading)
{
    registerProgram(
        [&](int16& code, int16&, int16&, int16& result) {
            result = 0;
            if (code == EVNT_INI_OPEN) {
                // The handler answers through the shared evntS slots: slot 0 replaces the ini
                // path, slot 3 the program's own section.
                evntS[0] = prog + "Magazyn.ini";
                evntS[3] = "Magazyny";
            }
        },
        nullptr);
    fl4readIni();
    EXPECT_EQ(fl4.iniPath, prog + "Magazyn.ini");
    EXPECT_EQ(fl4.ownSection, "Magazyny");
    EXPECT_NE(get(prog + "Magazyn.ini", "Solvanta", "KatalogGłówny"), "<brak>");
}
