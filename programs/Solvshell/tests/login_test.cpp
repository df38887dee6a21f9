// The login and the password change, with the login window and the boxes scripted.

#include "programs/Solvshell/tests/shell_fixture.h"

#include "platform/testsupport/peer.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace shelltest;
using forms::testing::FormDriver;

namespace {

// Base of the in-process login tests. The window and the message boxes are scripted ahead: steps
// are queued first, then a4Login runs and plays them, so each test sets its input before the call
// and reads the results after it.
class ShellLogin : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the installation with its Administrator, then the
        // standard users. The tests count on ADMIN being user 1 and on Kowalski standing at index
        // 1 of a4Users.
        ShellTest::SetUp();
        install(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
        standardUsers();
    }

    // One attempt in the login window: the texts typed, then "=OK".
    static void attempt(const QString& id, const QString& password)
    {
        // An empty text queues no typing step, so the box keeps what it already holds. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        if (!id.isEmpty()) { ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm type Input(0) ") + id)); }
        if (!password.isEmpty()) { ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm type Input(1) ") + password)); }
        ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm command =OK")));
    }

    // Builds the rights string from right numbers counted from 1: {6, 20} sets the characters at
    // index 5 and 19 to '1' and leaves the rest '0'. A number must lie between 1 and A4_RIGHTS, or
    // the index falls outside the string.
    static QString rightsOf(std::initializer_list<int> granted)
    {
        QString r(A4_RIGHTS, QLatin1Char('0'));
        for (int n : granted) r[n - 1] = QLatin1Char('1');
        return r;
    }
};

// Each row is one whole a4Login call with one to three attempts. A refusal shows one box and then
// the window again, up to the third, which ends the login with a different message.
TEST_F(ShellLogin, TableOfAttempts)
{
    const QString all(A4_RIGHTS, QLatin1Char('1'));
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> attempts; // identifier, password as typed
        bool result;
        const char* user; // the current user's identifier afterwards
        QString fullName;
        QString rights;
        int failures; // boxes "System nie rozpoznaje użytkownika ..."
    };
    // The user expected afterwards is the stored spelling, not the typed one: kOWALSKI gives
    // Kowalski and nowak gives NOWAK. In the row where NOWAK first types a password, the second
    // attempt types none, so it succeeds only if the refusal left the password box empty.
    const Case cases[] = {
        {"as stored", {{"Kowalski", "tajne1"}}, true, "Kowalski", "Jan Kowalski", rightsOf({6, 20, 21, 22, 45, 50}), 0},
        {"other case and blanks around the password",
         {{"kOWALSKI", "  TaJnE1 "}},
         true,
         "Kowalski",
         "Jan Kowalski",
         rightsOf({6, 20, 21, 22, 45, 50}),
         0},
        {"no password, empty box",
         {{"nowak", ""}},
         true,
         "NOWAK",
         "Zofia Nowak-Żółć",
         rightsOf({6, 20, 21, 22, 45, 50}),
         0},
        {"a password where none is set",
         {{"NOWAK", "cokolwiek"}, {"NOWAK", ""}},
         true,
         "NOWAK",
         "Zofia Nowak-Żółć",
         rightsOf({6, 20, 21, 22, 45, 50}),
         1},
        {"Polish letters in both", {{"WIŚNIEWSKI", "ąbcde"}}, true, "Wiśniewski", "", rightsOf({1, 3, 20, 26}), 0},
        {"the Administrator as user 1", {{"admin", "ADMIN1"}}, true, "ADMIN", "ADMIN", all, 0},
        {"third failure ends",
         {{"Kowalski", "zle"}, {"Kowalski", "tajne"}, {"Nieznany", "tajne1"}},
         false,
         "",
         "",
         "",
         3},
        {"second attempt right",
         {{"Kowalski", "x"}, {"Kowalski", "tajne1"}},
         true,
         "Kowalski",
         "Jan Kowalski",
         rightsOf({6, 20, 21, 22, 45, 50}),
         1},
        {"empty identifier ends without a word", {{"", "tajne1"}}, false, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every row, so that a refused login cannot be judged by the user an earlier
        // row logged in.
        a4User = a4UserRecord{};
        // Both seams start afresh for each row, because the boxes and windows counted below must
        // belong to this row alone.
        fr7seam::enable();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        // The whole sequence is queued before a4Login, which does not return until the login has
        // succeeded or ended.
        for (const auto& [id, pw] : c.attempts) attempt(id, pw);
        EXPECT_EQ(a4Login(QString()), c.result);
        // No step may be left over. In the row with three failures this shows that the login did
        // not give up after the first or second.
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        EXPECT_EQ(a4User.USERNAME, QString::fromUtf8(c.user));
        // Rows that end in a refusal carry empty texts for the name and rights, so these are
        // compared only after a success.
        if (c.result) {
            EXPECT_EQ(a4User.USERFULLNAME, c.fullName);
            EXPECT_EQ(a4User.USERACCESS, c.rights);
        }
        EXPECT_EQ(int(ib7seam::boxes().size()), c.failures);
        // Index 2 is the third failure, which sends the user to the system's keeper; the first two
        // only ask for correct data.
        for (int i = 0; i < c.failures; ++i)
            EXPECT_EQ(ib7seam::boxes()[size_t(i)].title,
                      i == 2 ? QStringLiteral("System nie rozpoznaje użytkownika. Proszę niezwłocznie zgłosić się "
                                              "do zarządcy systemu.")
                             : QStringLiteral("System nie rozpoznaje użytkownika. Proszę wpisać poprawne dane."));
        // The window is shown once for each attempt, so a refusal must bring it up again instead
        // of leaving it open.
        EXPECT_EQ(int(fr7seam::shown().size()), int(c.attempts.size()));
        // The window is unloaded after a success and only hidden otherwise.
        EXPECT_EQ(passFrm().isLoaded(), !c.result);
    }
}

// Escape in the password box gives up the login even though both boxes hold a correct account, and
// it does not count as a failure, so no message appears.
TEST_F(ShellLogin, CancelEmptiesTheBoxesAndEndsWithoutAWord)
{
    ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm type Input(0) Kowalski")));
    ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm type Input(1) tajne1")));
    ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm key Input(1) KEY_ESCAPE")));
    EXPECT_FALSE(a4Login(QString()));
    EXPECT_TRUE(ib7seam::boxes().empty());
    // The boxes can still be read after the login has returned, since a login without success
    // hides the window and keeps it loaded.
    EXPECT_EQ(passFrm().input[0]->text(), QString());
    EXPECT_EQ(passFrm().input[1]->text(), QString());
    EXPECT_FALSE(passFrm().visible());
}

// The steps press Enter twice: first with only the identifier filled in, then with both boxes
// filled. The hook set below checks the look of the window while it is on screen.
TEST_F(ShellLogin, EnterConfirmsOnlyWhenBothBoxesHoldText)
{
    // Enter in the identifier box with the password box empty moves on to it; Enter there
    // confirms. The Enter itself is never typed into a box.
    for (const char* s : {"PassFrm type Input(0) Kowalski", "PassFrm key Input(0) KEY_RETURN",
                          "PassFrm type Input(1) tajne1", "PassFrm key Input(1) KEY_RETURN"})
        ASSERT_TRUE(fr7seam::step(QString::fromUtf8(s)));
    // The hook runs inside a4Login, when the window is shown, because there is no window on screen
    // to examine before that.
    fr7seam::onShown([](forms::Form& f) {
        // The password box shows "#" for every character.
        auto* box = static_cast<PassFrm&>(f).input[1];
        box->setText(QStringLiteral("abc"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(box->widget())->displayText(), QStringLiteral("###"));
        // Left holding abc, the password box would let the Enter in the identifier box confirm at
        // once instead of moving on.
        box->setText(QString());
        // Both buttons lie wholly inside the window's client area.
        auto& pass = static_cast<PassFrm&>(f);
        for (forms::Image* b : pass.iBut) EXPECT_LE(b->left() + b->width(), pass.scaleWidth());
    });
    EXPECT_TRUE(a4Login(QStringLiteral("Sklep na rogu")));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Kowalski"));
    // A single showing also proves that the first Enter confirmed nothing: a refused attempt would
    // have shown the window a second time.
    ASSERT_EQ(fr7seam::shown().size(), 1u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Identyfikacja użytkownika (Sklep na rogu)"));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// A wait step keeps the window on screen, its events running, until the file appears (a
// test that takes a screenshot from outside): the file is made while the window is open.
TEST_F(ShellLogin, WaitStepHoldsTheWindowUntilItsFileAppears)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    ASSERT_TRUE(fr7seam::step(QStringLiteral("PassFrm wait ") + go));
    QString error;
    // A wait without a file name is refused when it is queued, with the reason in error, so it
    // never becomes a step of the login below.
    EXPECT_FALSE(fr7seam::step(QStringLiteral("PassFrm wait"), &error));
    EXPECT_FALSE(error.isEmpty());
    attempt(QStringLiteral("Kowalski"), QStringLiteral("tajne1"));
    // Noted while the window is open, because a successful login unloads it and the question could
    // not be answered afterwards.
    bool openWhenMade = false;
    int ticks = 0;
    QTimer timer;
    // The timer is started before the login but fires only when events are processed, which here
    // happens inside the open window. A wait step that blocked those events would never see its
    // file. Rounds 1 and 2 do nothing, and round 3 makes the file.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // A few rounds of the window's events pass before the file is made.
        if (++ticks < 3) return;
        timer.stop();
        openWhenMade = passFrm().visible();
        // An empty file is enough, since the step waits only for it to appear. It is closed when
        // the lambda ends.
        QFile f(go);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    });
    timer.start(0);
    EXPECT_TRUE(a4Login(QString()));
    EXPECT_TRUE(openWhenMade);
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Kowalski"));
    EXPECT_EQ(fr7seam::pendingSteps(), 0);
}

// With the password question switched off, a4Login succeeds without showing a window and makes the
// Administrator the current user, with all rights.
TEST_F(ShellLogin, SwitchOffLogsTheAdministratorInWithoutAWindow)
{
    // The switch as the users file of the data set holds it.
    a4LoadUserFile(false);
    // The file is saved with the switch off, then the variable is set back to true. The login can
    // therefore find the switch off only by reading the file.
    a4AskPassword = false;
    ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
    a4AskPassword = true;
    EXPECT_TRUE(a4Login(QString()));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
    EXPECT_EQ(a4User.USERFULLNAME, QStringLiteral("ADMIN"));
    EXPECT_EQ(a4User.USERACCESS, QString(A4_RIGHTS, QLatin1Char('1')));
    EXPECT_TRUE(fr7seam::shown().empty());
}

// The Administrator of the settings file is a reserve account: it is refused while the users file
// has users and accepted once that file is gone.
TEST_F(ShellLogin, SettingsFileAccountHoldsOnlyWhileTheUsersFileHasNoUsers)
{
    // The settings file names another Administrator than user 1: refused.
    a4AdminId = QStringLiteral("Szef");
    a4AdminPassword = a4HashPassword(QStringLiteral("szef12"));
    ASSERT_EQ(a4WriteSysFile(true), 0);
    ib7seam::setDefault(IB7_OK);
    // Three attempts are needed because the login ends by itself only at the third failure; with
    // fewer, the window would be left open with no step to close it.
    attempt(QStringLiteral("Szef"), QStringLiteral("szef12"));
    attempt(QStringLiteral("Szef"), QStringLiteral("szef12"));
    attempt(QStringLiteral("Szef"), QStringLiteral("szef12"));
    EXPECT_FALSE(a4Login(QString()));

    // Without users he logs in, with all rights.
    QFile::remove(usersPath());
    fr7seam::enable();
    // The case and the blanks around the password do not matter for this account either, and the
    // current user again gets the stored spelling, Szef.
    attempt(QStringLiteral("szef"), QStringLiteral(" SZEF12 "));
    EXPECT_TRUE(a4Login(QString()));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Szef"));
    EXPECT_EQ(a4User.USERACCESS, QString(A4_RIGHTS, QLatin1Char('1')));
}

TEST_F(ShellLogin, OldFilesAreConvertedBeforeTheLoginAndTheirPasswordsLogIn)
{
    QFile::remove(usersPath());
    // Old records in plain text: a U record holds the identifier, full name, password and group,
    // and a G record the group's name and its rights as T and N by position.
    writeOldUsers(QStringLiteral("{\"records\":[[\"U\",\"SZEF\",\"Szef\",\"STARE1\",\"Zarząd\"],"
                                 "[\"U\",\"Ola\",\"Ola Lis\",\"kasa22\",\"Kasa\"],"
                                 "[\"G\",\"Zarząd\",\"\",\"T\"],[\"G\",\"Kasa\",\"\",\"NNNNNNNNNNNNNNNNNNNT\"]]}"));
    py({QStringLiteral("sys"), sysPath(), kTestKey, QStringLiteral("SZEF"), QStringLiteral("STARE1"),
        QStringLiteral("1")});
    a4scrSetKey(QString());
    a4SysDefaults(); // the key from the settings; the old settings file rewritten
    // The settings file is already in the new format here, before any login has been tried.
    EXPECT_EQ(pyJson({QStringLiteral("dumpsys"), sysPath(), kTestKey})[QStringLiteral("format")].toInt(), 2);

    attempt(QStringLiteral("ola"), QStringLiteral("KASA22"));
    EXPECT_TRUE(a4Login(QString()));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Ola"));
    // The T of the group Kasa comes after 19 letters N, so it stands at index 19, which is right
    // number 20. Positions beyond the end of the old, shorter text count as not granted.
    QString expected(A4_RIGHTS, QLatin1Char('0'));
    expected[19] = QLatin1Char('1');
    EXPECT_EQ(a4User.USERACCESS, expected);
    const QJsonObject dump = pyJson({QStringLiteral("dump"), usersPath(), kTestKey});
    EXPECT_EQ(dump[QStringLiteral("head")].toString(), QStringLiteral("USR2"));
    // After the conversion the password field, at index 3 of a user's record, must hold an
    // Argon2id hash and no longer the plain text.
    for (const auto& r : dump[QStringLiteral("records")].toArray())
        if (r.toArray()[0].toString() == QLatin1String("U")) {
            EXPECT_TRUE(r.toArray()[3].toString().startsWith(QStringLiteral("$argon2id$")));
        }

    fr7seam::enable();
    attempt(QStringLiteral("szef"), QStringLiteral("stare1"));
    EXPECT_TRUE(a4Login(QString()));
    // The group Zarząd grants only the first right, so the full set comes from his being the
    // Administrator named in the settings file, not from his group.
    EXPECT_EQ(a4User.USERACCESS, QString(A4_RIGHTS, QLatin1Char('1')));
}

// a4AskNewPassword asks for the password twice and returns it in upper case, or an empty text when
// it is cancelled or refused. The length is checked after the first box, so a text that is too
// short is never asked for again.
TEST_F(ShellLogin, NewPasswordTableOfBoxes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<ib7Answer, QString>> answers;
        QString result;
        const char* box; // the last box's title, "" none
    };
    const Case cases[] = {
        {"five characters, stored in upper case", {{IB7_OK, "abcde"}, {IB7_OK, "ABCDE"}}, "ABCDE", ""},
        {"four characters", {{IB7_OK, "abcd"}}, "", "Hasło musi składać się z minimum 5 znaków. Operacja anulowana."},
        {"not the same twice",
         {{IB7_OK, "abcde"}, {IB7_OK, "abcdf"}},
         "",
         "Podane hasła nie były jednakowe, hasło użytkownika pozostaje bez zmian."},
        {"first box cancelled", {{IB7_CANCEL, "abcde"}}, "", ""},
        {"second box cancelled", {{IB7_OK, "abcde"}, {IB7_CANCEL, "abcde"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ib7seam::enable();
        // The boxes' log, as SUITE_IB7_LOG names it: the passwords typed appear as the mask.
        const QString log = dir.filePath(QStringLiteral("boxes.log"));
        QFile::remove(log);
        ib7seam::setLog(log);
        // The answers are used up in order. The default then closes the message that follows a
        // refusal, which no row scripts.
        for (const auto& [a, t] : c.answers) ib7seam::answer(a, t);
        ib7seam::setDefault(IB7_OK);
        EXPECT_EQ(a4AskNewPassword(QStringLiteral("Kowalski")), c.result);
        const QString logged = QString::fromUtf8(bytesOf(log));
        // The log is switched off before the checks, so that an ASSERT leaving the test early does
        // not leave later boxes writing to this file.
        ib7seam::setLog(QString());
        // The mask has eight characters whatever was typed: the four of abcd and the five of abcde
        // look the same, so the log does not give away the length either.
        EXPECT_TRUE(logged.contains(QStringLiteral("\t********\n")));
        // Every text typed in the table begins with abcd or ABCD, and contains() minds the case,
        // so these two cover all the rows.
        for (const char* typed : {"abcd", "ABCD"}) EXPECT_FALSE(logged.contains(QString::fromLatin1(typed)));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Podaj nowe hasło dla użytkownika Kowalski"));
        EXPECT_EQ(ib7seam::boxes()[0].description,
                  QStringLiteral("Hasło może składać się z dowolnych znaków (minimum 5)"));
        // After a success or a cancel the last box is one of the two questions, so it is enough
        // that it is neither refusal; these begin with "Hasło musi" and "Podane".
        const QString last = ib7seam::boxes().back().title;
        if (*c.box)
            EXPECT_EQ(last, QString::fromUtf8(c.box));
        else
            EXPECT_FALSE(last.startsWith(QStringLiteral("Hasło musi")) || last.startsWith(QStringLiteral("Podane")));
    }
}

// The settings file holds only the Administrator's account, so another user's new password must
// leave it unchanged to the byte. The login that follows shows that the change did reach the users
// file.
TEST_F(ShellLogin, PasswordChangeOfAUserLeavesTheSettingsFileAlone)
{
    actAs(QStringLiteral("Kowalski"));
    const QByteArray sys = bytesOf(sysPath());
    // The two entries differ only in case and still count as the same password.
    ib7seam::answer(IB7_OK, QStringLiteral("nowe12"));
    ib7seam::answer(IB7_OK, QStringLiteral("NOWE12"));
    a4ChangePassword();
    EXPECT_EQ(bytesOf(sysPath()), sys);

    fr7seam::enable();
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    // The old password is tried first and must be refused, which accounts for the single box; the
    // new one then logs in.
    attempt(QStringLiteral("Kowalski"), QStringLiteral("tajne1"));
    attempt(QStringLiteral("Kowalski"), QStringLiteral("nowe12"));
    EXPECT_TRUE(a4Login(QString()));
    EXPECT_EQ(ib7seam::boxes().size(), 1u); // the old password failed once
}

TEST_F(ShellLogin, PasswordChangeOfAUserNoLongerInTheFileSaysSoAndWritesNothing)
{
    struct Case {
        const char* what;
        QString renamedTo; // empty: deleted
    };
    // Each round alters the users file, so its first content is kept and put back before the next
    // round.
    const QByteArray original = bytesOf(usersPath());
    for (const Case& c : {Case{"renamed", QStringLiteral("Kowal")}, Case{"deleted", QString()}}) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the file, and so writes it out, before actAs and the load
            // below need it.
            QFile f(usersPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(original);
        }
        actAs(QStringLiteral("Kowalski"));
        // Another workstation renames or deletes him after he logged in.
        a4LoadUserFile(false);
        // Index 1 is Kowalski. a4User still names him after this change, as on a workstation where
        // he logged in earlier.
        a4Users[1].identifier = c.renamedTo;
        ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
        // Taken after the other workstation's change, so the comparison covers only what
        // a4ChangePassword does.
        const QByteArray users = bytesOf(usersPath()), sys = bytesOf(sysPath());
        ib7seam::enable();
        ib7seam::answer(IB7_OK, QStringLiteral("nowe12"));
        ib7seam::answer(IB7_OK, QStringLiteral("nowe12"));
        ib7seam::setDefault(IB7_OK);
        a4ChangePassword();
        EXPECT_TRUE(bytesOf(usersPath()) == users);
        EXPECT_TRUE(bytesOf(sysPath()) == sys);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().back().title,
                  QStringLiteral("Użytkownika Kowalski nie ma już w danych użytkowników (zmieniony lub usunięty na "
                                 "innym stanowisku). Hasło pozostaje bez zmian."));
    }
}

// Both logins run under one seam, so their windows are listed one after the other: the first with
// the data set's name, the second without, which shows that the name does not linger in the
// caption.
TEST_F(ShellLogin, CaptionNamesOnlyTheDataSetLoggedInto)
{
    ib7seam::setDefault(IB7_OK);
    attempt(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
    ASSERT_TRUE(a4Login(QStringLiteral("Firma")));
    attempt(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
    ASSERT_TRUE(a4Login(QString()));
    ASSERT_EQ(fr7seam::shown().size(), 2u);
    EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Identyfikacja użytkownika (Firma)"));
    EXPECT_EQ(fr7seam::shown()[1].caption, QStringLiteral("Identyfikacja użytkownika"));
}

// The Administrator's password is kept in two places: the users file, used while there are users,
// and the settings file, used when there are none. A change that missed one would leave the old
// password working there.
TEST_F(ShellLogin, PasswordChangeOfTheAdministratorRewritesBothFiles)
{
    actAs(QStringLiteral("ADMIN"));
    const QByteArray sys = bytesOf(sysPath());
    ib7seam::answer(IB7_OK, QStringLiteral("Zmiana9"));
    ib7seam::answer(IB7_OK, QStringLiteral("zmiana9"));
    a4ChangePassword();
    EXPECT_NE(bytesOf(sysPath()), sys);
    // Reads the settings back from the file, so the check does not rest on the value the change
    // left in memory.
    a4SysDefaults();
    EXPECT_TRUE(a4PasswordMatches(a4AdminPassword, QStringLiteral("zmiana9")));
    QString id = QStringLiteral("admin"), full, password, rights;
    ASSERT_TRUE(a4FindUser(id, full, password, rights));
    EXPECT_TRUE(a4PasswordMatches(password, QStringLiteral("ZMIANA9")));
    EXPECT_FALSE(a4PasswordMatches(password, QStringLiteral("admin1")));
}

TEST_F(ShellLogin, PasswordChangeOnADamagedUsersFileWritesNothing)
{
    // The user is set while the file is still whole; the damage below comes after the login, just
    // before the password change.
    actAs(QStringLiteral("ADMIN"));
    QFile f(usersPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file, so these 14 bytes are all it holds: the head of
    // the new format with nothing usable behind it.
    f.write("USR2    \x01\x02\x03\x04\x05\x06");
    f.close();
    const QByteArray users = bytesOf(usersPath()), sys = bytesOf(sysPath());
    ib7seam::answer(IB7_OK, QStringLiteral("zmiana9"));
    ib7seam::answer(IB7_OK, QStringLiteral("zmiana9"));
    ib7seam::setDefault(IB7_OK);
    a4ChangePassword();
    EXPECT_EQ(bytesOf(usersPath()), users);
    // The Administrator's change normally rewrites the settings file as well. When the users file
    // cannot be saved that must not happen, or the two would hold different passwords.
    EXPECT_EQ(bytesOf(sysPath()), sys);
    EXPECT_EQ(ib7seam::boxes().back().title, QStringLiteral("Zmiany w danych użytkowników nie zostały zapisane."));
}

// No steps are queued here; the hook itself types, takes the picture and confirms. The click comes
// last because it closes the window.
TEST_F(ShellLogin, Screenshot)
{
    fr7seam::onShown([](forms::Form& f) {
        FormDriver d(f);
        d.type(QStringLiteral("Input"), 0, QStringLiteral("Kowalski"));
        d.type(QStringLiteral("Input"), 1, QStringLiteral("tajne1"));
        // Lets the waiting events run, so that the typed text is painted before the picture is
        // taken.
        forms::testing::settle();
        EXPECT_FALSE(d.screenshot(QStringLiteral("solvshell_passfrm")).isEmpty());
        d.click(QStringLiteral("iBut"), 0);
    });
    EXPECT_TRUE(a4Login(QStringLiteral("Demo")));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("Kowalski"));
}

} // namespace

namespace {

// These tests start a separate host program and pass it the scripts and the log's path through
// environment variables. There is no common set-up, so each test installs its own data first.
class ShellScripted : public ShellTest {
protected:
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The file is
        // closed on return, so the host finds it complete.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    // Empty lines are dropped, so last() gives the last real entry and not the empty piece behind
    // the final line break.
    QStringList logOf(const QString& path)
    {
        QString text = QString::fromUtf8(bytesOf(path));
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
};

TEST_F(ShellScripted, LoginAndRightsWindowOfAProgramTheTestStarted)
{
    install(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
    standardUsers();
    const QString script = write(QStringLiteral("form.txt"),
                                 QStringLiteral("# a wrong password first, then the right one by Enter\n"
                                                "PassFrm type Input(0) kowalski\n"
                                                "PassFrm type Input(1) zle\\s\n"
                                                "PassFrm command =OK\n"
                                                "PassFrm type Input(0) ADMIN\n"
                                                "PassFrm type Input(1) admin1\n"
                                                "PassFrm key Input(1) KEY_RETURN\n"
                                                "AccessControl click UserList 2\n"
                                                "AccessControl command =NEWU\n"
                                                "AccessControl type MText(1) Anna Lis\n"
                                                "AccessControl command =EXIT\n"));
    // One answer for each box, in order: the first closes the message about the wrong password,
    // the second gives Lis as the identifier of the user added by =NEWU.
    const QString boxes = write(QStringLiteral("boxes.txt"), QStringLiteral("OK\nOK Lis\n"));
    const QString log = dir.filePath(QStringLiteral("form.log"));
    testsupport::PeerProcess host(QStringLiteral("solvshell_host"), {prog, data},
                                  {QStringLiteral("SUITE_FORM_SCRIPT=") + script,
                                   QStringLiteral("SUITE_FORM_LOG=") + log,
                                   QStringLiteral("SUITE_IB7_SCRIPT=") + boxes});
    EXPECT_EQ(host.ask(QStringLiteral("login")), QStringLiteral("login=1 ADMIN"));
    EXPECT_EQ(host.ask(QStringLiteral("admin")), QStringLiteral("admin"));
    EXPECT_EQ(host.finish(), 0);
    const QStringList lines = logOf(log);
    ASSERT_FALSE(lines.isEmpty());
    // Two showings and two closings of the login window: one pair for the refused attempt, one for
    // the Administrator's.
    EXPECT_EQ(lines.count(QStringLiteral("shown\tPassFrm\tIdentyfikacja użytkownika")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("closed\tPassFrm")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("step\tAccessControl\tAccessControl type MText(1) Anna Lis")));
    EXPECT_EQ(lines.last(), QStringLiteral("closed\tAccessControl"));

    const a4UserFileImage img = a4parseUserFile(bytesOf(usersPath()));
    // The four standard users and the new one. The file is read only after the host has finished,
    // so it holds what the host really saved.
    ASSERT_EQ(img.users.size(), 5u);
    EXPECT_EQ(img.users.back().identifier, QStringLiteral("Lis"));
    EXPECT_EQ(img.users.back().fullName, QStringLiteral("Anna Lis"));
}

// A script that does not fit the windows fails the program, and what it says of the step
// never holds the text typed, which may be a password.
TEST_F(ShellScripted, ScriptThatDoesNotFitIsATestErrorAndNeverQuotesTheTypedText)
{
    install(QStringLiteral("ADMIN"), QStringLiteral("admin1"));
    struct Case {
        const char* what;
        QString script, last;
    };
    // The three ways a script can miss: it ends while the window is open, its next step names
    // another window, or it names a control the window does not have. Where a step is quoted, the
    // mask stands for the typed text.
    const Case cases[] = {
        {"window left open", QStringLiteral("PassFrm type Input(0) ADMIN\n"),
         QStringLiteral("!\tPassFrm\tno scripted step closes the window")},
        {"step for another window", QStringLiteral("PassFrm type Input(0) ADMIN\nOther type Haslo(1) tajne77\n"),
         QStringLiteral("!\tPassFrm\tthe next step \"Other type Haslo(1) ********\" is for another window")},
        {"no such control", QStringLiteral("PassFrm type Haslo(1) tajne77\n"),
         QStringLiteral("!\tPassFrm\tno control Haslo for \"PassFrm type Haslo(1) ********\"")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The number is raised here and used again for the log, so the first row has form1.txt and
        // form1.log, and the last line read below is this row's own.
        const QString script = write(QStringLiteral("form%1.txt").arg(++n), c.script);
        const QString log = dir.filePath(QStringLiteral("form%1.log").arg(n));
        QProcess host;
        // Starts from the current environment because setProcessEnvironment replaces the whole of
        // it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUITE_FORM_SCRIPT"), script);
        env.insert(QStringLiteral("SUITE_FORM_LOG"), log);
        host.setProcessEnvironment(env);
        host.start(testsupport::PeerProcess::testProgram(QStringLiteral("solvshell_host")), {prog, data});
        host.write("login\n");
        // Closing the channel tells the host that no further command follows.
        host.closeWriteChannel();
        EXPECT_TRUE(host.waitForFinished(60000));
        // Either an abnormal end or an exit code other than 0 counts as failure. The exit code
        // means something only after a normal exit, hence the order of the test.
        EXPECT_TRUE(host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0);
        const QStringList lines = logOf(log);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), c.last);
        EXPECT_FALSE(bytesOf(log).contains("tajne77"));
        const QByteArray said = host.readAllStandardError();
        EXPECT_TRUE(said.contains("fr7seam")) << said.toStdString();
        EXPECT_FALSE(said.contains("tajne77")) << said.toStdString();
    }
}

} // namespace
