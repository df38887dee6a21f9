/*
 * Checks the path rule as plain text and the name lookup on a real folder tree. The text cases run
 * with the drive and UNC variables cleared; one drive variable is then set for a single check and
 * cleared again. The lookup case builds a temporary folder with mixed-case names, Polish letters
 * among them, and asks for them in another case.
 */
#include "platform/text/winpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WinPath, ToPosixRule)
{
    // Values from the caller's environment would change the expected heads, such as "/mnt" or the
    // dropped "C:".
    qunsetenv("SUITE_DRIVE_C");
    qunsetenv("SUITE_UNC_ROOT");
    struct Case {
        const char* in;
        const char* base;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\DANE\\", "", "/DANE/"},
        {"c:\\Solv\\Dane\\KPIR.DBF", "", "/Solv/Dane/KPIR.DBF"},
        {"DANE\\", "/opt/solv", "/opt/solv/DANE/"},
        {"DANE\\", "/opt/solv/", "/opt/solv/DANE/"},
        {"/opt/solv\\Solvshell.ini", "", "/opt/solv/Solvshell.ini"},
        {"/opt//solv\\\\x", "", "/opt/solv/x"},
        {"\\\\serwer\\dane\\a.dbf", "", "/mnt/serwer/dane/a.dbf"},
        {"TEMP", "", "TEMP"},
        {"  C:\\A\\  ", "", "/A/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winpath::toPosix(QString::fromUtf8(c.in), QString::fromUtf8(c.base)), QString::fromUtf8(c.out))
            << c.in;

    // The root's closing slash is cut before the join, so "/srv/d/" and "/DANE/X.DBF" meet with
    // one slash.
    qputenv("SUITE_DRIVE_D", "/srv/d/");
    EXPECT_EQ(winpath::toPosix("D:\\DANE\\X.DBF"), "/srv/d/DANE/X.DBF");
    qunsetenv("SUITE_DRIVE_D");
}

TEST(WinPath, CaseInsensitiveLookup)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QDir(tmp.path()).mkdir(QString::fromUtf8("Dane"));
    QFile f(tmp.path() + "/Dane/KPiR.dbf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile g(tmp.path() + QString::fromUtf8("/Dane/Zażółć.ini"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();

    EXPECT_EQ(winpath::resolve(tmp.path() + "\\DANE\\KPIR.DBF"), tmp.path() + "/Dane/KPiR.dbf");
    EXPECT_EQ(winpath::resolve(tmp.path() + QString::fromUtf8("\\dane\\ZAŻÓŁĆ.INI")),
              tmp.path() + QString::fromUtf8("/Dane/Zażółć.ini"));
    EXPECT_EQ(winpath::resolve(QString::fromUtf8("dane\\kpir.dbf"), tmp.path()), tmp.path() + "/Dane/KPiR.dbf");
    // A missing file keeps its written name in the found folder.
    EXPECT_EQ(winpath::resolve(tmp.path() + "\\DANE\\NOWY.DBF"), tmp.path() + "/Dane/NOWY.DBF");
    // Splitting into parts loses the closing slash; resolve has to put it back.
    EXPECT_EQ(winpath::resolve(tmp.path() + "\\dane\\"), tmp.path() + "/Dane/");
}

TEST(WinPath, WithBackslash)
{
    EXPECT_EQ(winpath::withBackslash("C:\\DANE  "), "C:\\DANE\\");
    EXPECT_EQ(winpath::withBackslash("C:\\DANE\\"), "C:\\DANE\\");
    EXPECT_EQ(winpath::withBackslash("/opt/solv/"), "/opt/solv/");
}
