/*
 * Tests reading, writing and deleting INI entries on a file in a temporary folder of each test.
 * Raw helpers put bytes into the file or fetch them without going through the ini functions, so
 * encoding, line ends and layout are checked apart from the parser. Two further tests bring in
 * other processes: a pair of concurrent writers, and Python's configparser as an independent
 * reader.
 */
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A failed ASSERT leaves only this helper, not the calling test. The file is closed on return, so
// the bytes are there for the next ini call.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void; if the open fails the
// result is empty.
QByteArray readRaw(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// gtest builds a new fixture object for each test, so every test starts with an empty folder, and
// the INI file does not exist until the test writes it.
class Ini : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/Solvshell.ini"; }
};

} // namespace

TEST_F(Ini, ReadCases)
{
    writeRaw(path(),
             cp1250::fromUnicode(u("; komentarz\r\n"
                                   "[Solvanta]\r\n"
                                   "KatalogGłówny=C:\\SOLV\\\r\n"
                                   "  Stanowisko =  KASA 1  \r\n"
                                   "Cytat=\"  w cudzysłowie \"\r\n"
                                   "Pusty=\r\n"
                                   "[Dokumenty Solvanta]\r\n"
                                   "X=120\r\n"
                                   "[solvanta]\r\n"
                                   "Stanowisko=drugie\r\n")));

    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* want;
        bool found;
    };
    // An empty value still counts as found, so "Pusty" gives "" and not the default. Key X exists,
    // but under another section, so asking for it in "Brak" gives the default "7".
    const Case cases[] = {
        {"Solvanta", "KatalogGłówny", "", "C:\\SOLV\\", true},
        {"SOLVANTA", "KATALOGGŁÓWNY", "", "C:\\SOLV\\", true}, // case-insensitive, Polish letters too
        {"Solvanta", "Stanowisko", "", "KASA 1", true}, // trimmed; first section wins
        {"Solvanta", "Cytat", "", "  w cudzysłowie ", true}, // one pair of quotes removed
        {"Solvanta", "Pusty", "dom", "", true},
        {"Solvanta", "Brak", "dom", "dom", false},
        {"Brak", "X", "7", "7", false},
        {"dokumenty solvanta", "x", "", "120", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that left it untouched would
        // fail.
        bool found = !c.found;
        EXPECT_EQ(ini::readString(path(), u(c.section), u(c.key), u(c.def), &found), u(c.want)) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    EXPECT_EQ(ini::readString(dir.path() + "/brak.ini", "A", "B", "def"), "def");
}

TEST_F(Ini, LfEndsAndUtf8BomAreRead)
{
    // The mark has to be dropped before parsing, or the first line would not begin with '[' and
    // the section would be missed.
    writeRaw(path(), QByteArray("\xEF\xBB\xBF[Sekcja]\nKlucz=Zażółć\n"));
    EXPECT_EQ(ini::readString(path(), "sekcja", "KLUCZ"), u("Zażółć"));
    // The last line has no line end and must still be parsed; the same key in [A] must not be
    // taken for the one in [B].
    writeRaw(path(), QByteArray("[A]\nk=1\n[B]\nk=2"));
    EXPECT_EQ(ini::readString(path(), "B", "k"), "2");
}

TEST_F(Ini, WriteKeepsAUtf8FileInUtf8)
{
    // Text outside CP1250 must survive a write of another key.
    writeRaw(path(), QByteArray("\xEF\xBB\xBF[Sekcja]\r\nNazwa=Жёлтый\r\n"));
    EXPECT_TRUE(ini::writeString(path(), "Sekcja", "Klucz", u("Zażółć")));
    EXPECT_EQ(ini::readString(path(), "Sekcja", "Nazwa"), u("Жёлтый"));
    EXPECT_EQ(ini::readString(path(), "Sekcja", "Klucz"), u("Zażółć"));
    // The raw bytes show that the mark is written back exactly once and that the new key is UTF-8
    // as well.
    EXPECT_EQ(readRaw(path()), QByteArray("\xEF\xBB\xBF[Sekcja]\r\nNazwa=Жёлтый\r\nKlucz=Zażółć\r\n"));
}

TEST_F(Ini, WritesKeepTheRestOfTheFile)
{
    const QByteArray original
        = cp1250::fromUnicode(u("; nagłówek\r\n[MIRVA]\r\nSolvanta=\r\nFLHActive=500\r\n\r\n[Solvanta]\r\n; "
                                "uwaga\r\nKatalogDanych=C:\\DANE\\\r\n"));
    writeRaw(path(), original);

    EXPECT_TRUE(ini::writeString(path(), "mirva", "flhactive", "900")); // existing key, name kept
    // The section ends with a blank line; the key goes in before it, straight after FLHActive, so
    // the gap before [Solvanta] stays.
    EXPECT_TRUE(ini::writeString(path(), "MIRVA", "Nowy", "1")); // new key into its section
    EXPECT_TRUE(ini::writeString(path(), u("Dokumenty Solvanta"), u("Szerokość"), "9000")); // new section
    EXPECT_EQ(cp1250::toUnicode(readRaw(path())),
              u("; nagłówek\r\n[MIRVA]\r\nSolvanta=\r\nFLHActive=900\r\nNowy=1\r\n\r\n[Solvanta]\r\n; uwaga\r\n"
                "KatalogDanych=C:\\DANE\\\r\n\r\n[Dokumenty Solvanta]\r\nSzerokość=9000\r\n"));

    EXPECT_TRUE(ini::deleteKey(path(), "MIRVA", "Nowy"));
    // The blank line written ahead of this section remains in the file, but keys() and sections()
    // do not report blank lines.
    EXPECT_TRUE(ini::deleteSection(path(), u("dokumenty solvanta")));
    EXPECT_EQ(ini::keys(path(), "MIRVA"), QStringList({"Solvanta", "FLHActive"}));
    EXPECT_EQ(ini::sections(path()), QStringList({"MIRVA", "Solvanta"}));
    EXPECT_EQ(ini::readString(path(), "Solvanta", "KatalogDanych"), "C:\\DANE\\");
}

TEST_F(Ini, WritingCreatesTheFileInCp1250)
{
    EXPECT_TRUE(ini::writeString(path(), "Solvanta", u("KatalogGłówny"), u("C:\\SOLV\\")));
    // An empty file gets no blank line before its first section; ł and ó are the single bytes B3
    // and F3.
    EXPECT_EQ(readRaw(path()), QByteArray("[Solvanta]\r\nKatalogG\xB3\xF3wny=C:\\SOLV\\\r\n"));
}

TEST_F(Ini, TwoProcessesWritingAtOnceLoseNothing)
{
    // The pipe is a starting gate: nothing is ever written to it, and a read returns 0 only once
    // every copy of the write end is closed. Each child must therefore close its own copy, or it
    // would wait for itself for ever.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const int kKeys = 150;
    pid_t kids[2];
    for (int w = 0; w < 2; ++w) {
        kids[w] = ::fork();
        ASSERT_GE(kids[w], 0);
        // The child leaves through _exit in every case, so it neither runs on into the parent's
        // checks nor destroys the fixture, which would remove the folder both writers use.
        if (kids[w] == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) ::_exit(3); // end of file: the parent let go
            bool ok = true;
            // Each value names its writer: k7 is 70 in section A and 71 in section B.
            for (int i = 0; i < kKeys; ++i)
                ok &= ini::writeString(path(), w ? "B" : "A", QString("k%1").arg(i), QString::number(i * 10 + w));
            ::_exit(ok ? 0 : 10 + w);
        }
    }
    ::close(go[0]);
    ::close(go[1]); // both children start at once
    // Both writers must have ended before the file is checked. The exit code tells what failed: 3
    // for the gate, 10 or 11 for a write by the first or second child.
    for (pid_t k : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(k, &status, 0), k);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    // A writer that overwrote the other's work would still have reported success, so all 300 keys
    // are read back.
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ini::readString(path(), "A", QString("k%1").arg(i)), QString::number(i * 10));
        EXPECT_EQ(ini::readString(path(), "B", QString("k%1").arg(i)), QString::number(i * 10 + 1));
    }
}

TEST_F(Ini, PythonConfigParserReadsOurFile)
{
    ASSERT_TRUE(ini::writeString(path(), "Solvanta", u("KatalogGłówny"), u("C:\\SOLV\\")));
    ASSERT_TRUE(ini::writeString(path(), "Solvanta", "Stanowisko", u("Księgowość")));
    ASSERT_TRUE(ini::writeString(path(), u("Płatności - wpłaty i wypłaty"), "X", "120"));

    QProcess py;
    // Turning interpolation off keeps '%' literal, and optionxform=str stops configparser from
    // lowering key names, so they can be compared as written.
    py.start("/usr/bin/python3",
             {"-c",
              "import configparser,sys\n"
              "c=configparser.ConfigParser(interpolation=None)\n"
              "c.optionxform=str\n"
              "c.read(sys.argv[1],encoding='cp1250')\n"
              "for s in c.sections():\n"
              "  for k,v in c[s].items(): print(s+'|'+k+'|'+v)\n",
              path()});
    // Also false when the interpreter cannot be started, so a machine without it fails here.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              u("Solvanta|KatalogGłówny|C:\\SOLV\\\n"
                "Solvanta|Stanowisko|Księgowość\n"
                "Płatności - wpłaty i wypłaty|X|120\n"));
}
