// The report manager's settings, its code tables and the texts of engine errors.

#include "programs/reportdesk/tests/rd_fixture.h"

#include "platform/text/ini.h"

namespace {

// The fixture's root ends with "/", so the name can be joined on directly.
QString iniFile(const QString& root) { return root + QStringLiteral("Solvshell.ini"); }

// Encodes to CP1250 first: headings and keys hold Polish letters, and the tests compare the
// settings file byte for byte.
void iniText(const QString& path, const QString& text) { writeFile(path, cp1250::fromUnicode(text)); }

} // namespace

// Reading a file that has only its heading adds six keys. The default printer, Menedżer and
// AtrybutyCRT appear only after the full write, which puts the printer before LinieTXT.
TEST_F(RdTest, FirstReadWritesSixDefaultsAndTheEndWritesAllInOrder)
{
    iniText(iniFile(root), QStringLiteral("[Menedżer raportów]\r\n"));
    rp7readSettings(iniFile(root));
    // Comparing bytes rather than parsed values also pins the key order, the CRLF line ends and
    // the encoding.
    EXPECT_EQ(bytesOf(iniFile(root)),
              cp1250::fromUnicode(QStringLiteral("[Menedżer raportów]\r\nTrybDrukowania=Tekstowy/Graficzny\r\n"
                                                 "TrybPodglądu=Tekstowy/Graficzny\r\nPolskieLitery=POLSKA.INI\r\n"
                                                 "CzcionkaPodglądu=Courier New CE\r\nCzcionkaDrukarki=Courier\r\n"
                                                 "LinieTXT=+-+||+-+++++|-+\r\n")));
    // The last two defaults, 7 and 4, exist only in memory at this point; the read has not put
    // them in the file.
    EXPECT_TRUE(rp7set.printText);
    EXPECT_EQ(rp7set.attributes, 7);
    EXPECT_EQ(rp7set.bits, 4);

    rp7set.printText = false;
    rp7set.defaultPrinter = QStringLiteral("Magazyn");
    rp7set.bits = 7;
    // With the file gone, the order checked below comes from the write alone, not from keys the
    // read left behind.
    QFile::remove(iniFile(root));
    rp7writeSettings(iniFile(root));
    EXPECT_EQ(bytesOf(iniFile(root)),
              cp1250::fromUnicode(QStringLiteral("[Menedżer raportów]\r\nTrybDrukowania=Graficzny/Tekstowy\r\n"
                                                 "TrybPodglądu=Tekstowy/Graficzny\r\nPolskieLitery=POLSKA.INI\r\n"
                                                 "CzcionkaPodglądu=Courier New CE\r\nCzcionkaDrukarki=Courier\r\n"
                                                 "DomyślnaDrukarka=Magazyn\r\nLinieTXT=+-+||+-+++++|-+\r\n"
                                                 "Menedżer=7\r\nAtrybutyCRT=7\r\n")));
}

TEST_F(RdTest, SettingValuesAreRead)
{
    struct Case {
        const char* key;
        const char* value;
        // Looks at the global rp7set when called, so it has to run after the case's file has been
        // read.
        std::function<bool()> holds;
    };
    // Unusable values do not all end alike: a LinieTXT of three characters gives the standard line
    // set, while a Menedżer of "x" gives 0 and not the default 4. 263 is above 255 and must come
    // through whole.
    const Case cases[] = {
        {"TrybDrukowania", "graficzny", [] { return !rp7set.printText; }},
        {"TrybDrukowania", "Graficzny/Tekstowy", [] { return !rp7set.printText; }},
        {"TrybDrukowania", "Tekstowy/Graficzny", [] { return rp7set.printText; }},
        {"TrybDrukowania", "cokolwiek", [] { return rp7set.printText; }},
        {"TrybPodglądu", "G", [] { return !rp7set.previewText; }},
        {"LinieTXT", "+-+", [] { return rp7set.lines == QStringLiteral("+-+||+-+++++|-+"); }},
        {"LinieTXT", "abcdefghijklmnopq", [] { return rp7set.lines == QStringLiteral("abcdefghijklmnopq"); }},
        {"AtrybutyCRT", "3", [] { return rp7set.attributes == 3; }},
        {"Menedżer", "263", [] { return rp7set.bits == 263; }},
        {"Menedżer", "x", [] { return rp7set.bits == 0; }},
        {"DomyślnaDrukarka", "Magazyn", [] { return rp7set.defaultPrinter == QStringLiteral("Magazyn"); }},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole file with a single key. The literals are UTF-8; read as
        // Latin-1, the "ż" of "Menedżer" would become two characters and the key would not match.
        iniText(iniFile(root),
                QStringLiteral("[Menedżer raportów]\r\n") + QString::fromUtf8(c.key) + QLatin1Char('=')
                    + QString::fromUtf8(c.value) + QStringLiteral("\r\n"));
        rp7readSettings(iniFile(root));
        EXPECT_TRUE(c.holds()) << c.key << "=" << c.value;
    }
}

TEST_F(RdTest, CodeTableTakesValuesAbove30AndBelow256)
{
    struct Case {
        const char* value;
        int expected; // at the place of 'ą' (185)
    };
    // 31 and 255 are the last values accepted at each end; 30, 256, a non-number and an empty
    // value leave 185 mapped to itself.
    const Case cases[] = {{"134", 134}, {"31", 31}, {"255", 255}, {"30", 185}, {"256", 185}, {"x", 185}, {"", 185}};
    for (const Case& c : cases) {
        iniText(root + QStringLiteral("kody.ini"),
                QStringLiteral("[Kody]\r\ną 185=") + QString::fromLatin1(c.value) + QStringLiteral("\r\n"));
        // Written as kody.ini and asked for as KODY.INI: the file must be found whatever the case
        // of its name.
        const QByteArray t = rp7buildPolishTable(QStringLiteral("KODY.INI"));
        // One byte for each code from 32 to 255, so a code's place is the code less 32: 185 is at
        // 153.
        ASSERT_EQ(t.size(), 224);
        // Where char is signed, 134 would compare as -122 without the cast.
        EXPECT_EQ(static_cast<unsigned char>(t[185 - 32]), c.expected) << c.value;
        EXPECT_EQ(static_cast<unsigned char>(t[65 - 32]), 65);
    }
    // A missing file gives a second identity table.
    EXPECT_EQ(rp7buildPolishTable(QStringLiteral("brak.ini")), rp7identityTable());
}

TEST_F(RdTest, ShippedTablesHoldTheirCodePages)
{
    // The program's tables as the build lays them out beside the program.
    const QString bin = QStringLiteral(RD_BIN_DIR "/");
    // Turns the table lookup from the fixture's folder to the build's; SetUp points it back at a
    // fixture folder before the next test.
    fl4setProgramFolder(bin);
    struct Case {
        const char* file;
        int a, lA, z; // the places of 'ą', 'Ł', 'ż'
    };
    // Puste.ini changes nothing: 185, 163 and 191 are the letters' own CP1250 codes.
    const Case cases[] = {{"Mazowia.ini", 134, 156, 167},
                          {"Latin2.ini", 165, 157, 190},
                          {"polska.ini", 165, 157, 190},
                          {"POLSKA.INI", 165, 157, 190},
                          {"Puste.ini", 185, 163, 191}};
    for (const Case& c : cases) {
        const QByteArray t = rp7buildPolishTable(QString::fromLatin1(c.file));
        EXPECT_EQ(static_cast<unsigned char>(t[185 - 32]), c.a) << c.file;
        EXPECT_EQ(static_cast<unsigned char>(t[163 - 32]), c.lA) << c.file;
        EXPECT_EQ(static_cast<unsigned char>(t[191 - 32]), c.z) << c.file;
    }
}

TEST_F(RdTest, ErrorLines)
{
    EXPECT_EQ(rp7errorLine(999, QStringLiteral("pole X")), QStringLiteral("Błąd 999: Niezgodność typów    pole X"));
    // A code without a text still keeps the four blanks before the detail, hence five after the
    // colon.
    EXPECT_EQ(rp7errorLine(55, QStringLiteral("opis")), QStringLiteral("Błąd 55:     opis"));
    EXPECT_EQ(rp7errorLine(25, QString()), QStringLiteral("Błąd 25: Błąd otwierania tabeli    "));
    EXPECT_EQ(rp7errorText(100), QStringLiteral("Przerwanie użytkownika"));
    EXPECT_EQ(rp7errorText(10000), QStringLiteral("BreakReport zatrzymanie z kodu raportu"));
}

// The program links the empty counters twin: no table counts, and a table that asks for a
// counter is told to be a fault of the make-up, by its alias.
TEST_F(RdTest, TheCountersTwinGivesNoIdsAndNamesTheTableThatAsks)
{
    QStringList shown;
    // The handler holds a reference to the local list, so it must be taken off before the test
    // ends.
    setPlainMessageProc([&](const QString& text) { shown << text; });
    const dbHndl h = 3;
    const QString keep = dbTables[h].alias;
    // No table is opened: the slot's alias is all the message needs. The table list is global, so
    // the old alias is put back.
    dbTables[h].alias = QStringLiteral("TOWARY");
    EXPECT_EQ(c4setCounter(h, 1, QStringLiteral("ID")), 0);
    dbTables[h].alias = keep;
    setPlainMessageProc({});
    EXPECT_EQ(shown,
              QStringList{QStringLiteral(
                  "Wywołano procedurę c4setCounter z modułu no_count dla bazy TOWARY. Źle skonfigurowany projekt.")});
    EXPECT_EQ(c4checkMode(h, -10), 0);
    EXPECT_EQ(c4NextCounter(h, 1), 0);
    EXPECT_EQ(c4open(), 0);
}
