// The users file and the settings file: the scrambler, both formats as an outside reader
// sees them, the readers' edge cases, the conversion of the previous format, the checksum,
// the write errors and the refusals that keep a file as it is.

#include "programs/Solvshell/tests/shell_fixture.h"

#include "platform/testsupport/peer.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace shelltest;

namespace {

// Adds nothing to ShellTest; the separate name groups these tests in the report and lets them be
// filtered on their own.
class ShellUsers : public ShellTest { };

// Builds a group's flags as the file spells them, T for granted and N for refused. Rights are
// numbered from 1 while the string is indexed from 0, hence r - 1: flags({2, 3}, 4) gives "NTTN".
// A number above count is dropped; one below 1 must not be passed, as it would index before the
// string.
QString flags(std::initializer_list<int> granted, int count = A4_RIGHTS)
{
    QString f(count, QLatin1Char('N'));
    for (int r : granted)
        if (r <= count) f[r - 1] = QLatin1Char('T');
    return f;
}

// The scrambler keeps its running sum between calls, so text may be handed over in pieces as long
// as the pieces come in file order. The literals pin the exact bytes, which a plain round trip
// would not: encoder and decoder could change together and still agree.
TEST_F(ShellUsers, ScramblerRunsOnAcrossPiecesAndDecodesInTheSameOrder)
{
    a4scrSetKey(QStringLiteral("K"));
    a4scrReset(QString());
    // "A" = 65, "B" = 66 with the key "K" = 75: 75 + 65 + 0 = 140, then 75 + 66 + 140 = 25.
    EXPECT_EQ(a4scrEncode("A"), QByteArray("\x8c"));
    EXPECT_EQ(a4scrEncode("B"), QByteArray("\x19"));
    // Takes the sum back to 0, where the encoding began. Decoding then subtracts: 140 - 75 - 0 =
    // 65, and 25 - 75 - 140 = -190, which is 66 modulo 256.
    a4scrReset(QString());
    EXPECT_EQ(a4scrDecode("\x8c"), QByteArray("A"));
    EXPECT_EQ(a4scrDecode("\x19"), QByteArray("B"));

    // Every byte value survives, and an empty key is the built-in one.
    a4scrSetKey(QString());
    EXPECT_EQ(a4scrKey(), a4scrBuiltInKey());
    EXPECT_EQ(a4scrBuiltInKey().size(), 19);
    QByteArray all;
    // The zero byte is among the values, so the scrambler has to go by the length of the array and
    // not stop at a terminator.
    for (int b = 0; b < 256; ++b) all += char(b);
    a4scrReset(QString());
    QByteArray raw = a4scrEncode(all.left(100));
    raw += a4scrEncode(all.mid(100));
    a4scrReset(QString());
    // The text was encoded in pieces of 100 and 156 bytes and is decoded in pieces of 7 and 249.
    // Neither cut falls on a multiple of the 19-character key, so the result may not depend on
    // where a caller splits the data.
    QByteArray back = a4scrDecode(raw.left(7));
    back += a4scrDecode(raw.mid(7));
    EXPECT_EQ(back, all);
}

// Follows one set of users through the save and then through three ways of reading it: the outside
// reader, which shares no code with the program, the full load into the global lists, and the
// login's lookup of one user. An error made alike by the save and the load would show in the first
// of them.
TEST_F(ShellUsers, SavedFileReadsBackTheSameAndAnOutsideReaderSeesTheFormat)
{
    install(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
    standardUsers();
    a4LoadUserFile(false);
    // The sense is reversed in the file: no question for the password is written as "1" and padded
    // to four characters, which with the four of "USR2" makes a head of eight bytes.
    a4AskPassword = false;
    // Set by hand so that the check after the save shows it being cleared, and not merely found
    // false.
    a4Modified = true;
    ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    EXPECT_FALSE(a4Modified);
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/Users.tmp")));

    // The outside reader: head, switch, users first, then groups of 150 flags, the end.
    const QJsonObject dump = pyJson({QStringLiteral("dump"), usersPath(), a4scrBuiltInKey()});
    EXPECT_EQ(dump[QStringLiteral("head")].toString(), QStringLiteral("USR2"));
    EXPECT_EQ(dump[QStringLiteral("switch")].toString(), QStringLiteral("1   "));
    EXPECT_TRUE(dump[QStringLiteral("end")].toBool());
    const QJsonArray recs = dump[QStringLiteral("records")].toArray();
    ASSERT_EQ(recs.size(), 7);
    QStringList order;
    // Glues the tag to the name, so one list checks both the kind and the position of a record. A
    // user record holds tag, identifier, full name, password and group; a group record holds tag,
    // name, description and flags, so item 3 means a password in one and flags in the other.
    for (const auto& r : recs) order << r.toArray()[0].toString() + r.toArray()[1].toString();
    EXPECT_EQ(
        order,
        QStringList({"UADMIN", "UKowalski", "UNOWAK", "UWiśniewski", "GAdministrator", "GSprzedawcy", "GMagazyn"}));
    const QJsonArray kowalski = recs[1].toArray();
    EXPECT_EQ(kowalski[2].toString(), QStringLiteral("Jan Kowalski"));
    EXPECT_TRUE(kowalski[3].toString().startsWith(QStringLiteral("$argon2id$")))
        << kowalski[3].toString().toStdString();
    EXPECT_FALSE(kowalski[3].toString().contains(QStringLiteral("TAJNE")));
    EXPECT_EQ(kowalski[4].toString(), QStringLiteral("Sprzedawcy"));
    EXPECT_EQ(recs[2].toArray()[3].toString(), QString()); // no password: an empty item
    EXPECT_EQ(recs[5].toArray()[3].toString(), flags({6, 20, 21, 22, 45, 50}));
    // Record 4 is the first group, the Administrators' one, which is written with the full set of
    // rights.
    EXPECT_EQ(recs[4].toArray()[3].toString(), QString(A4_RIGHTS, QLatin1Char('T')));

    // Read back by the load: the same users, groups, flags and switch.
    const auto users = a4Users;
    // Like users, a copy and not a reference: the load below refills the global lists, and a
    // reference would compare them with themselves.
    const auto groups = a4Groups;
    // The opposite of what was saved, so the value false after the load can come from nowhere but
    // the file.
    a4AskPassword = true;
    ASSERT_TRUE(a4LoadUserFile(true));
    ASSERT_EQ(a4Users.size(), users.size());
    for (size_t i = 0; i < users.size(); ++i) {
        EXPECT_EQ(a4Users[i].identifier, users[i].identifier);
        EXPECT_EQ(a4Users[i].fullName, users[i].fullName);
        EXPECT_EQ(a4Users[i].password, users[i].password);
        EXPECT_EQ(a4Users[i].group, users[i].group);
    }
    ASSERT_EQ(a4Groups.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(a4Groups[i].name, groups[i].name);
        EXPECT_EQ(a4Groups[i].description, groups[i].description);
        EXPECT_EQ(a4Groups[i].rights, groups[i].rights);
    }
    EXPECT_FALSE(a4AskPassword);
    // Turned round once more, because a4ReadAskPassword has to fetch the switch by itself, without
    // the rest of the load.
    a4AskPassword = true;
    a4ReadAskPassword();
    EXPECT_FALSE(a4AskPassword);

    // And by the login's lookup, in any case of the identifier.
    QString id = QStringLiteral("wiśniewski"), full, password, rights;
    // The identifier goes both ways: it enters as typed and comes back as the file spells it. A
    // further lookup therefore needs it set anew.
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_EQ(id, QStringLiteral("Wiśniewski"));
    EXPECT_EQ(full, QString());
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("ąBCDE")));
    // The lookup gives rights as 1 and 0, where the file has T and N, so the expected flags are
    // translated first.
    EXPECT_EQ(rights,
              QString(flags({1, 3, 20, 26}))
                  .replace(QLatin1Char('T'), QLatin1Char('1'))
                  .replace(QLatin1Char('N'), QLatin1Char('0')));
    id = QStringLiteral("admin");
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_EQ(rights, QString(A4_RIGHTS, QLatin1Char('1')));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("ADMIN1")));
    id = QStringLiteral("nikt");
    EXPECT_FALSE(a4FindUser(id, full, password, rights));
    EXPECT_EQ(id, QString()); // users there, this one not: no marker
}

// Each row writes one file and puts it through both readers, the full load and the login's lookup.
// They can disagree on purpose: with a group name that differs in case the load succeeds and the
// user is found, but without rights.
TEST_F(ShellUsers, ReadersTableOfEdgeCases)
{
    struct Case {
        const char* name;
        QString json; // a file of the previous format with the test key; "" none, "EMPTY" an empty file
        const char* find; // identifier looked up
        bool loads; // a4LoadUserFile's result
        bool damaged;
        bool found;
        const char* foundId; // "\x1f": the marker of no users
        QString rights;
    };
    // The first group with its second right refused. Rows that load it still expect the full set
    // of rights for its members, which shows that the first group's own flags are not what counts.
    const QString g1 = QStringLiteral("[\"G\",\"Admini\",\"\",\"TN\"]");
    const Case cases[] = {
        {"no file", QString(), "ADMIN", false, false, false, "\x1f", QString()},
        {"empty file", QStringLiteral("EMPTY"), "ADMIN", false, false, false, "\x1f", QString()},
        {"fewer than 150 flags",
         QStringLiteral("{\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"],[\"U\",\"Ala\",\"\",\"\",\"Kasa\"],") + g1
             + QStringLiteral(",[\"G\",\"Kasa\",\"\",\"TNT\"]]}"),
         "ala", true, false, true, "Ala", QStringLiteral("101")},
        {"group 1 has all rights",
         QStringLiteral("{\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"],") + g1 + QStringLiteral("]}"), "adm", true,
         false, true, "ADM", QString(A4_RIGHTS, QLatin1Char('1'))},
        {"group name matched exactly",
         QStringLiteral("{\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"],[\"U\",\"Ala\",\"\",\"\",\"kasa\"],") + g1
             + QStringLiteral(",[\"G\",\"Kasa\",\"\",\"TTT\"]]}"),
         "ALA", true, false, true, "Ala", QString()},
        {"groups but no user", QStringLiteral("{\"records\":[") + g1 + QStringLiteral("]}"), "ADM", false, false, false,
         "\x1f", QString()},
        {"other format digit", QStringLiteral("{\"format\":\"3\",\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"]]}"),
         "ADM", false, true, false, "\x1f", QString()},
        {"foreign tag",
         QStringLiteral("{\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"],[\"T\",\"*X\"],") + g1
             + QStringLiteral("]}"),
         "ADM", false, true, false, "", QString()},
        {"foreign tag at the very end",
         QStringLiteral("{\"end\":false,\"records\":[[\"U\",\"ADM\",\"\",\"\",\"Admini\"],") + g1
             + QStringLiteral(",[\"T\",\"*X\"]]}"),
         "ADM", true, false, true, "ADM", QString(A4_RIGHTS, QLatin1Char('1'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row without a file needs the previous row's file gone, and no other row may see
        // leftovers either.
        QFile::remove(usersPath());
        if (c.json == QLatin1String("EMPTY")) {
            QFile f(usersPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else if (!c.json.isEmpty()) {
            writeOldUsers(c.json);
        }
        // The titles are searched below, so boxes from the previous row have to go first; the
        // default answer serves however many boxes the load opens.
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
        EXPECT_EQ(a4LoadUserFile(true), c.loads);
        // The load returns false both for a file that is absent or empty and for a damaged one;
        // this flag tells them apart, and the message box has to agree with it.
        EXPECT_EQ(a4userFileDamaged(), c.damaged);
        EXPECT_EQ(boxTitles().contains(QStringLiteral("Błąd w strukturze danych z użytkownikami.")), c.damaged);
        if (!c.loads) {
            // The defaults: the Administrator alone, in the Administrators' group.
            ASSERT_EQ(a4Users.size(), 1u);
            EXPECT_EQ(a4Groups.size(), 1u);
            EXPECT_EQ(a4Groups[0].name, QStringLiteral("Administrator"));
        } else {
            // Holds for the rows with "TN" too: the load fills in the first group's rights
            // whatever its flags say.
            EXPECT_TRUE(std::all_of(a4Groups[0].rights.begin(), a4Groups[0].rights.end(), [](bool r) { return r; }));
        }
        QString id = QString::fromUtf8(c.find), full, password, rights;
        EXPECT_EQ(a4FindUser(id, full, password, rights), c.found);
        // The identifier is compared when the user is found or the marker is expected. The row
        // "foreign tag" is neither, so its identifier is left unchecked.
        if (c.found || QByteArray(c.foundId) == "\x1f") { EXPECT_EQ(id, QString::fromUtf8(c.foundId)); }
        EXPECT_EQ(rights, c.rights);
    }
}

// The five heads fail in different ways: another format digit, lower case, three bytes in all, the
// settings file's letters, and the right tag cut off after five of the eight bytes.
TEST_F(ShellUsers, HeadsOtherThanTheTwoFormatsAreBadFiles)
{
    for (const QByteArray& head : {QByteArray("USR3    "), QByteArray("usr2    "), QByteArray("USR"),
                                   QByteArray("SYS20000"), QByteArray("USR2 ")}) {
        SCOPED_TRACE(head.toStdString());
        QFile f(usersPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        ib7seam::clearBoxes();
        ib7seam::setDefault(IB7_OK);
        EXPECT_FALSE(a4LoadUserFile(false));
        EXPECT_TRUE(a4userFileDamaged());
        EXPECT_TRUE(ib7seam::boxes().empty()); // no messages asked for
        QString id = QStringLiteral("X"), full, password, rights;
        EXPECT_FALSE(a4FindUser(id, full, password, rights));
        // For the login a bad head looks the same as having no users at all, and not like a
        // mistyped identifier, which comes back empty.
        EXPECT_EQ(id, a4noUsersMarker());
    }
}

// Covers the three kinds of data the conversion must treat differently: a password becomes a hash,
// an empty password stays empty, and a short row of flags is filled up to the full count.
TEST_F(ShellUsers, OldFileIsConvertedOnceAndItsPasswordsStillMatch)
{
    writeOldUsers(QStringLiteral("{\"switch\":\"1\",\"records\":["
                                 "[\"U\",\"SZEF\",\"Szef Firmy\",\"STARE1\",\"Administrator\"],"
                                 "[\"U\",\"Ola\",\"Ola Lis\",\"ZiEmIa\",\"Kasa\"],"
                                 "[\"U\",\"Bez\",\"\",\"\",\"Kasa\"],"
                                 "[\"G\",\"Administrator\",\"opis\",\"T\"],[\"G\",\"Kasa\",\"\",\"NTT\"]]}"));
    const QByteArray old = bytesOf(usersPath());
    // Before the conversion the lookup gives the stored form of an old password too.
    QString id = QStringLiteral("ola"), full, password, rights;
    // No load comes before this, so the lookup reads the file itself, and in the previous format
    // too. The password still matches with blanks around it and in another case, and the rights
    // are as short as in the file: "NTT" gives "011".
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral(" ziemia ")));
    EXPECT_EQ(rights, QStringLiteral("011"));

    a4ConvertUserFile();
    // Read with the test key: the conversion changes the format but keeps the key the file was
    // scrambled with.
    const QJsonObject dump = pyJson({QStringLiteral("dump"), usersPath(), kTestKey});
    EXPECT_EQ(dump[QStringLiteral("head")].toString(), QStringLiteral("USR2"));
    EXPECT_EQ(dump[QStringLiteral("switch")].toString(), QStringLiteral("1   "));
    const QJsonArray recs = dump[QStringLiteral("records")].toArray();
    ASSERT_EQ(recs.size(), 5);
    EXPECT_TRUE(recs[0].toArray()[3].toString().startsWith(QStringLiteral("$argon2id$")));
    // An empty password must not turn into the hash of an empty text; the empty item is what marks
    // a user without one.
    EXPECT_EQ(recs[2].toArray()[3].toString(), QString());
    EXPECT_EQ(recs[4].toArray()[3].toString(), flags({2, 3})); // the flags it did not carry: refused
    for (const auto& r : recs) EXPECT_FALSE(r.toArray()[3].toString().contains(QStringLiteral("STARE1")));

    id = QStringLiteral("szef");
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("stare1")));
    EXPECT_FALSE(a4PasswordMatches(password, QStringLiteral("stare2")));
    id = QStringLiteral("bez");
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QString()));

    // A converted file is not converted again.
    const QByteArray converted = bytesOf(usersPath());
    EXPECT_NE(converted, old);
    // Taking the stored hashes for old passwords and hashing them again would lock the users out.
    // Equal bytes rule that out.
    a4ConvertUserFile();
    EXPECT_EQ(bytesOf(usersPath()), converted);
}

// Two writes of the same account must differ in bytes yet read back alike, so a reader has to step
// over the fillers by their stored length and cannot rely on fixed offsets.
TEST_F(ShellUsers, SettingsFileRoundTripsWithRandomFillers)
{
    a4AdminId = QStringLiteral("Szef");
    a4AdminPassword = a4HashPassword(QStringLiteral("haslo1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    const QByteArray first = bytesOf(sysPath());
    // The argument true asks for a rewrite of the existing file, which is why the write with false
    // has to come first.
    ASSERT_EQ(a4WriteSysFile(true), 0);
    const QByteArray second = bytesOf(sysPath());
    EXPECT_NE(first, second);

    const QJsonObject dump = pyJson({QStringLiteral("dumpsys"), sysPath(), a4scrBuiltInKey()});
    EXPECT_EQ(dump[QStringLiteral("head")].toString(), QStringLiteral("SYS"));
    EXPECT_EQ(dump[QStringLiteral("format")].toInt(), 2);
    EXPECT_EQ(dump[QStringLiteral("switch")].toInt(), -1);
    EXPECT_EQ(dump[QStringLiteral("identifier")].toString(), QStringLiteral("Szef"));
    EXPECT_TRUE(dump[QStringLiteral("checksumOk")].toBool());
    EXPECT_TRUE(dump[QStringLiteral("password")].toString().startsWith(QStringLiteral("$argon2id$")));

    // Puts both images back in turn, so that reading is tried with two different sets of fillers.
    for (const QByteArray& bytes : {first, second}) {
        QFile f(sysPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        a4SysDefaults();
        EXPECT_EQ(a4AdminId, QStringLiteral("Szef"));
        EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("HASLO1")));
    }
}

TEST_F(ShellUsers, AlteredPasswordByteFailsTheChecksumAndTheInitialAccountStays)
{
    install(QStringLiteral("Szef"), QStringLiteral("haslo1"));
    QByteArray bytes = bytesOf(sysPath());
    // The password item follows the head, the reserved bytes, a filler, the switch and a
    // filler: alter its fifth scrambled byte.
    qsizetype pos = 8;
    // A filler is a length byte and that many bytes. With fillers of 3 and 5 the position runs 8,
    // 12, 14, 20 and ends at 26. The cast matters where char is signed: a length above 127 would
    // turn negative and move the position backwards.
    pos += 1 + static_cast<unsigned char>(bytes[pos]);
    pos += 2;
    pos += 1 + static_cast<unsigned char>(bytes[pos]);
    pos += 2 + 4;
    // Flipping one bit changes the byte whatever its value, and leaves the lengths alone, so the
    // layout still reads and it is up to the checksum to notice.
    bytes[pos] = char(bytes[pos] ^ 0x20);
    QFile f(sysPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QString());
    EXPECT_EQ(a4AdminPassword, QString());
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Plik ustawień systemowych jest uszkodzony."));
    EXPECT_TRUE(ib7seam::boxes()[0].description.contains(QStringLiteral("ponownie zainstalować")));

    // A file cut short keeps the initial account without a word.
    f.open(QIODevice::WriteOnly);
    // Twenty bytes cannot hold the password's hash, so the file ends inside or before that item.
    // Unlike the complete file with a wrong checksum, this case opens no box.
    f.write(bytes.left(20));
    f.close();
    ib7seam::clearBoxes();
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QString());
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// Nothing here calls the write: a4SysDefaults itself has to fetch the key, read the previous
// format, hash the password and leave the file in format 2 under the same key.
TEST_F(ShellUsers, OldSettingsFileIsReadWithTheKeySettingAndRewritten)
{
    useTestKey();
    py({QStringLiteral("sys"), sysPath(), kTestKey, QStringLiteral("Szef"), QStringLiteral("Stare Hasło"),
        QStringLiteral("1")});
    a4scrSetKey(QString()); // the key comes from the settings at start
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QStringLiteral("Szef"));
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("stare hasło")));
    const QJsonObject dump = pyJson({QStringLiteral("dumpsys"), sysPath(), kTestKey});
    EXPECT_EQ(dump[QStringLiteral("format")].toInt(), 2);
    EXPECT_TRUE(dump[QStringLiteral("checksumOk")].toBool());
    EXPECT_EQ(dump[QStringLiteral("identifier")].toString(), QStringLiteral("Szef"));
    EXPECT_TRUE(dump[QStringLiteral("password")].toString().startsWith(QStringLiteral("$argon2id$")));
    // Read with another key the file gives nothing.
    a4setSettingsFile(dir.filePath(QStringLiteral("none.ini")));
    // The settings now in use hold no key, and the empty one set here stands for the built-in key,
    // which does not fit the file.
    a4scrSetKey(QString());
    ib7seam::setDefault(IB7_OK);
    a4SysDefaults();
    EXPECT_NE(a4AdminId, QStringLiteral("Szef"));
}

// The writer answers 0 for success, 2 when there is no file fit for rewriting or the folder cannot
// be reached, and 1 for other errors. The first kind of 2 is silent, the second opens a box.
TEST_F(ShellUsers, SettingsFileWriteRefusalsAndErrors)
{
    a4AdminId = QStringLiteral("Szef");
    // Rewriting needs a file longer than 9 bytes.
    EXPECT_EQ(a4WriteSysFile(true), 2);
    QFile f(sysPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Exactly nine bytes, the longest file still refused. The length is given because the text
    // contains zero bytes and would otherwise end after the fourth.
    f.write("SYS\x01\x00\x00\x00\x00\x01", 9);
    f.close();
    EXPECT_EQ(a4WriteSysFile(true), 2);
    EXPECT_TRUE(ib7seam::boxes().empty());

    // A program folder that is not there: the settings cannot be reached.
    ib7seam::answer(IB7_OK);
    a4setFolders(dir.filePath(QStringLiteral("brak")), data);
    EXPECT_EQ(a4WriteSysFile(false), 2);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Ustawienia systemowe są niedostępne")));

    // Another error: the box asks to try again; the old file is untouched.
    a4setFolders(prog, data);
    // A folder takes the name of the temporary file, so that file cannot be opened although the
    // program folder is there. This gives the other error without touching targos's own settings
    // file.
    QDir().mkpath(prog + QStringLiteral("/targos.tmp"));
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    EXPECT_EQ(a4WriteSysFile(false), 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.startsWith(QStringLiteral("Wystąpił błąd: (")));
    EXPECT_TRUE(ib7seam::boxes()[0].title.endsWith(QStringLiteral("). Proszę ponowić próbę za chwilę.")));
    // Still the nine bytes written above: the failure came before the old file was replaced.
    EXPECT_EQ(bytesOf(sysPath()).size(), 9);
}

TEST_F(ShellUsers, ChangeAdminWritesTheSettingsFileOrPutsTheAccountBack)
{
    install(QStringLiteral("Szef"), QStringLiteral("haslo1"));
    const QByteArray before = bytesOf(sysPath());
    // Somebody else with an empty identifier: nothing to do.
    a4User.USERNAME = QStringLiteral("Ola");
    // True means that nothing failed, not that something was written; the unchanged bytes show
    // that the call had no effect on the file.
    EXPECT_TRUE(a4ChangeAdmin(QString(), a4HashPassword(QStringLiteral("inne11")), -10));
    EXPECT_EQ(bytesOf(sysPath()), before);

    // The Administrator: the file follows, the switch stays.
    a4User.USERNAME = QStringLiteral("SZEF");
    a4AskPassword = false;
    // The empty identifier keeps the present name, and "SZEF" counts as the Administrator "Szef"
    // because case is ignored. The value -10 leaves the switch as it is.
    EXPECT_TRUE(a4ChangeAdmin(QString(), a4HashPassword(QStringLiteral("nowe22")), -10));
    EXPECT_FALSE(a4AskPassword);
    a4SysDefaults();
    EXPECT_EQ(a4AdminId, QStringLiteral("Szef"));
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("nowe22")));

    // The file cannot be written: account and user 1 back, the box; the current user, who
    // renamed himself as user 1, gets back the name the users file keeps.
    a4LoadUserFile(false);
    // Renames user 1 in the list before the call, as the state to be undone has to include the
    // list and the current user as well as the account.
    a4Users[0].identifier = QStringLiteral("Prezes");
    a4User.USERNAME = QStringLiteral("Prezes");
    const QString kept = a4AdminPassword;
    // With no settings file there is nothing to rewrite, so the write is refused and the change
    // has to be rolled back.
    QFile::remove(sysPath());
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(a4ChangeAdmin(QStringLiteral("Prezes"), a4HashPassword(QStringLiteral("prezes1")), 0));
    EXPECT_EQ(a4AdminId, QStringLiteral("Szef"));
    EXPECT_EQ(a4AdminPassword, kept);
    EXPECT_TRUE(a4AskPassword);
    // The list goes back together with the account. Otherwise a later save would put a name and
    // password in the users file that the settings file does not know.
    EXPECT_EQ(a4Users[0].identifier, QStringLiteral("Szef"));
    EXPECT_EQ(a4Users[0].password, kept);
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Szef"));
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Zarejestrowanie zmian w nazwie i/lub haśle Administratora jest niemożliwe. Hasło i "
                             "nazwa pozostają bez zmian !!!"));
}

// Both loads return false and leave the defaults in memory, but the saves after them must differ:
// over a damaged file the defaults would wipe out the real users, while in place of a missing file
// they are the right start.
TEST_F(ShellUsers, DamagedFileIsNeverWrittenOverAndAMissingOneIsCreated)
{
    install(QStringLiteral("Szef"), QStringLiteral("haslo1"));
    QFile f(usersPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The head is correct and the records are not, so the damage is met after the head has been
    // accepted.
    f.write(QByteArray("USR2    ") + QByteArray(40, '\x7f'));
    f.close();
    const QByteArray damaged = bytesOf(usersPath());
    ib7seam::setDefault(IB7_OK);
    EXPECT_FALSE(a4LoadUserFile(false));
    a4AddUser(QStringLiteral("Nowy"));
    EXPECT_EQ(a4SaveUserFile(), A4_SAVE_DAMAGED);
    EXPECT_EQ(bytesOf(usersPath()), damaged);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Zmiany w danych użytkowników nie zostały zapisane."));

    QFile::remove(usersPath());
    // A new load is needed after the removal: it finds no file instead of a damaged one, and the
    // save is allowed again. The Administrator it writes has the name and password of the settings
    // file.
    EXPECT_FALSE(a4LoadUserFile(false));
    EXPECT_EQ(a4SaveUserFile(), A4_SAVED);
    QString id = QStringLiteral("szef"), full, password, rights;
    EXPECT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("haslo1")));
}

// The order matters: this process loads first and the other saves afterwards, so the list held
// here is older than the file when its own save is tried.
TEST_F(ShellUsers, SaveAfterAnotherWorkstationSavedIsRefused)
{
    install(QStringLiteral("Szef"), QStringLiteral("haslo1"));
    standardUsers();
    ASSERT_TRUE(a4LoadUserFile(false));
    a4AddUser(QStringLiteral("Mój"));

    // Another workstation adds its user in between.
    testsupport::PeerProcess other(QStringLiteral("solvshell_host"), {prog, data});
    // A separate process, because the lists are global: a second load in this one would replace
    // the first and there would be no conflict.
    ASSERT_EQ(other.ask(QStringLiteral("load")), QStringLiteral("load=1"));
    other.ask(QStringLiteral("adduser Obcy"));
    ASSERT_EQ(other.ask(QStringLiteral("save")), QStringLiteral("save=0"));
    const QByteArray theirs = bytesOf(usersPath());

    ib7seam::answer(IB7_OK);
    EXPECT_EQ(a4SaveUserFile(), A4_SAVE_CHANGED);
    // The refusal has to leave the other workstation's bytes alone; writing the older list would
    // lose its user.
    EXPECT_EQ(bytesOf(usersPath()), theirs);
    ASSERT_FALSE(ib7seam::boxes().empty());
    EXPECT_EQ(ib7seam::boxes().back().title,
              QStringLiteral("Dane użytkowników zostały w międzyczasie zmienione na innym stanowisku."));
    EXPECT_EQ(other.finish(), 0);

    // Loaded again, the save goes through and keeps both users.
    ASSERT_TRUE(a4LoadUserFile(false));
    // The load replaced the list, and the user added before the refusal went with it, so he is
    // added again.
    a4AddUser(QStringLiteral("Mój"));
    EXPECT_EQ(a4SaveUserFile(), A4_SAVED);
    for (const char* who : {"Obcy", "Mój"}) {
        QString id = QString::fromUtf8(who), full, password, rights;
        EXPECT_TRUE(a4FindUser(id, full, password, rights)) << who;
    }
}

} // namespace
