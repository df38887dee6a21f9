// The current user handed over by the suite manager, the rights and the stored name
// forms, and the report link, with real programs: the doubles play Solvshell,
// reportdesk and a program that fetches its user at start.

#include "ui/DDE_RDSK.h"
#include "ui/MV_UTILS.h"
#include "ui/T_ACCESS.h"
#include "ui/tests/dde_fixture.h"

#include "platform/forms/links.h"
#include "platform/system/sysclock.h"
#include "platform/text/cp1250.h"

#include <QFile>
#include <QProcess>

using ddetest::Endpoint;
using ddetest::spinUntil;

namespace {

// Right n is read from character n - 1 of the rights text, so 150 ones grant rights 1 to 150.
const QString kAll = QString(150, QLatin1Char('1'));

// Base of the tests below. The user record and the report link state are global to the process and
// would carry over from one test to the next, so both are reset before each test. A test then
// writes its script with answers() and starts the doubles.
class Access : public Endpoint {
protected:
    void SetUp() override
    {
        // The base goes first, because the script path below is built from run_, which is
        // inherited from it.
        Endpoint::SetUp();
        a4User = a4UserRecord{};
        rp7resetForTests();
        script_ = run_.filePath(QStringLiteral("users.txt"));
        // Programs started from here on inherit the variable. It names only the path; the file is
        // written when a test calls answers(), which therefore has to come before start().
        qputenv("SUITE_DOUBLE_SCRIPT", QFile::encodeName(script_));
    }
    // Replaces the whole script with one KEY=value line per answer, in UTF-8. The file is closed
    // when f goes out of scope, so the text is on disk before the caller starts a program. A
    // failed ASSERT_TRUE leaves only this helper: the calling test carries on.
    void answers(const QStringList& lines)
    {
        QFile f(script_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join('\n') + '\n').toUtf8());
    }
    // Screenshots of the boxes of this test, by title.
    void shootBoxes(const QString& name)
    {
        // The name is captured by value, since the handler runs after this call has returned.
        ib7seam::onShown([name](InfoBoxFrm& box) { forms::testing::saveScreenshot(box, name); });
    }
    QString script_;
};

} // namespace

// --- The hand-off ---------------------------------------------------------------------

TEST_F(Access, HandOffStoresTheThreeItems)
{
    answers({"USERNAME=jan", "USERFULLNAME=Jan Kowalski", "USERACCESS=" + kAll});
    start(QStringLiteral("Solvshell"));
    EXPECT_EQ(a4getUser(), 0);
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("jan"));
    EXPECT_EQ(a4User.USERFULLNAME, QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(a4User.USERACCESS, kAll);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// The script holds USERNAME twice: the first request gets three blanks, the repeated one gets
// "jan", and the hand-off then goes on with the other two items.
TEST_F(Access, BlankLoginIsAskedOnceMoreAfter200ms)
{
    answers({"USERNAME=   ", "USERNAME=jan", "USERFULLNAME=Jan Kowalski", "USERACCESS=" + kAll});
    start(QStringLiteral("Solvshell"));
    // With the clock set by hand, the difference in ticks is the requested pause alone, exactly
    // 200, and not the time the exchange with the other process really took.
    sysclock::setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    const std::int64_t t0 = sysclock::tickMs();
    EXPECT_EQ(a4getUser(), 0);
    EXPECT_EQ(sysclock::tickMs() - t0, 200) << "one pause of 200 ms";
    // Only EXPECT checks stand between setting the clock and this line, so a failed one cannot
    // skip the return to real time.
    sysclock::useRealTime();
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("jan"));
    EXPECT_EQ(countLog(QStringLiteral("Solvshell EVENT 130 USERNAME")), 2);
}

// Each case spoils one of the three items, and each must end in a non-zero result and the same
// box. All cases run inside one test, so the state between them is cleared by hand.
TEST_F(Access, FailedAnswersStopTheHandOffWithTheBox)
{
    struct Case {
        QStringList script;
        const char* what;
    } cases[] = {
        {{"USERNAME=jan", "USERFULLNAME=Jan Kowalski", "USERACCESS=*"}, "rights beginning with *"},
        {{"USERNAME=jan", "USERFULLNAME=  ", "USERACCESS=" + kAll}, "a blank full name"},
        {{"USERNAME=", "USERFULLNAME=Jan", "USERACCESS=" + kAll}, "nobody logged in"},
    };
    ib7seam::setDefault(IB7_OK);
    shootBoxes(QStringLiteral("a4getUser_box"));
    for (const Case& c : cases) {
        answers(c.script);
        // Ends the programs of the previous pass by hand. SetUp is not run again, so the log, the
        // program file, the boxes and the user record are cleared one by one before Solvshell
        // starts with the new script.
        TearDown();
        QFile::remove(log_);
        QFile::remove(progs_.filePath(QStringLiteral("Solvshell")));
        ib7seam::clearBoxes();
        a4User = a4UserRecord{};
        start(QStringLiteral("Solvshell"));
        EXPECT_NE(a4getUser(), 0) << c.what;
        // Has to be fatal: back() on an empty list is undefined.
        ASSERT_FALSE(ib7seam::boxes().empty()) << c.what;
        const ib7seam::Box& box = ib7seam::boxes().back();
        EXPECT_EQ(box.title, QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane.")) << c.what;
        // Only the low byte is compared; higher bits of the flags may differ.
        EXPECT_EQ(box.flags & 0xFF, 16) << c.what;
        EXPECT_TRUE(box.description.startsWith(QStringLiteral("Aplikacja nie otrzymała danych"))) << c.what;
    }
}

TEST_F(Access, ProgramWithoutTheSuiteManagerShowsTheBoxAndStops)
{
    // The box appears in another process, so ib7seam::boxes() of this one never holds it. The
    // program writes its boxes to this file, which is read back below.
    const QString ib7log = run_.filePath(QStringLiteral("boxes.log"));
    install(QStringLiteral("Dokument"));
    QProcess p;
    // The variables go into a copy of the environment meant for this one child, so nothing has to
    // be unset afterwards.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUITE_DOUBLE_GETUSER"), QStringLiteral("1"));
    env.insert(QStringLiteral("SUITE_IB7_LOG"), ib7log);
    p.setProcessEnvironment(env);
    p.start(progs_.filePath(QStringLiteral("Dokument")), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(hasLog(QStringLiteral("Dokument NOUSER")));
    EXPECT_FALSE(hasLog(QStringLiteral("Dokument appEnd"))) << "nothing is open yet: no appEnd";
    const std::vector<ib7seam::Box> boxes = ib7seam::readLog(ib7log);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, QStringLiteral("Brak danych użytkownika. Uruchomienie aplikacji wstrzymane."));
    EXPECT_EQ(boxes.back().kind, QStringLiteral("modal"));
}

TEST_F(Access, ProgramStartedByTheSuiteGetsItsUser)
{
    answers({"USERNAME=ewa", "USERFULLNAME=Ewa Nowak", "USERACCESS=" + kAll});
    start(QStringLiteral("Solvshell"));
    // Set only after Solvshell is running, so that Dokument alone inherits it, and unset before
    // the fatal check so that a failure cannot leave it behind for later tests.
    qputenv("SUITE_DOUBLE_GETUSER", "1");
    start(QStringLiteral("Dokument"), true);
    qunsetenv("SUITE_DOUBLE_GETUSER");
    ASSERT_TRUE(waitLog(QStringLiteral("Dokument USER ewa")));
}

// --- Rights ---------------------------------------------------------------------------

TEST_F(Access, AllOnesGrantEveryRightUpTo150)
{
    a4User.USERACCESS = kAll;
    // With all ones even -1 and 0 are granted. Right 0 stands for all 150 together, as the next
    // record shows: one zero at the end refuses 0 while 149 is still granted.
    for (int n = -1; n <= 150; ++n) EXPECT_TRUE(a4hasRight(std::int16_t(n))) << n;
    EXPECT_FALSE(a4hasRight(151));
    a4User.USERACCESS = kAll.left(149) + QLatin1Char('0');
    EXPECT_FALSE(a4hasRight(0)) << "the administrator has all 150";
    EXPECT_TRUE(a4hasRight(149));
    // Character 1 is "0", so right 1 is refused; character 2 is "1", so right 2 is granted. Right
    // 5 lies past the four characters and counts as refused.
    a4User.USERACCESS = QStringLiteral("0101");
    EXPECT_FALSE(a4hasRight(1));
    EXPECT_TRUE(a4hasRight(2));
    EXPECT_FALSE(a4hasRight(5)) << "beyond the text";
    a4setAllRights();
    EXPECT_EQ(a4User.USERACCESS, kAll);
    EXPECT_EQ(a4maxRight(), 150);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(Access, RefusedRightShowsTheRefusalBox)
{
    a4User.USERACCESS = kAll;
    // Index 19 is right 20 and index 3 is right 4. Right 21, at index 20, keeps its "1" and must
    // pass without a box.
    a4User.USERACCESS[19] = QLatin1Char('0');
    a4User.USERACCESS[3] = QLatin1Char('0');
    EXPECT_TRUE(a4checkRight(21));
    EXPECT_TRUE(ib7seam::boxes().empty());

    shootBoxes(QStringLiteral("a4checkRight_box"));
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(a4checkRight(20));
    // Removes the handler, so the second box below is not saved under the same screenshot name.
    ib7seam::onShown(nullptr);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& box = ib7seam::boxes()[0];
    EXPECT_EQ(box.title,
              QStringLiteral("Operacja uruchomienia aplikacji 'DOKUMENTY' wstrzymana - niewystarczające "
                             "uprawnienia dostępu dla użytkownika!"));
    EXPECT_EQ(box.flags & 0xFF, 176);
    EXPECT_TRUE(box.description.startsWith(QStringLiteral("    Każdy użytkownik aplikacji SOLVANTA")));
    EXPECT_TRUE(box.description.endsWith(QStringLiteral("w firmie.\r\n")));
    EXPECT_TRUE(box.description.contains(QStringLiteral("w dokumenty.\r\n\r\n    Aby zmienić")));
    EXPECT_EQ(ib7form().ft7exeptionCtrl->caption(), QStringLiteral("NOACCESS"));

    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(a4checkRight(4));
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    // Right 20 puts the name of an operation into the title. Right 4 puts nothing there, which
    // leaves two blanks in a row.
    EXPECT_TRUE(ib7seam::boxes()[1].title.startsWith(QStringLiteral("Operacja  wstrzymana - niewystarczające")));
}

// --- Stored names -----------------------------------------------------------------------

TEST_F(Access, ScrambledNamesAreFifteenFoldedCapitals)
{
    // Each case goes from login and full name to the text expected after unscrambling: capitals
    // without Polish marks, cut or padded with blanks to 15 characters. "JK" is too short as a
    // full name, so the login "jkowal" is taken and padded with nine blanks.
    struct Case {
        const char* login;
        const char* full;
        const char* stored; // the name the stored form holds
    } cases[] = {
        {"jan", "Jan Kowalski", "JAN KOWALSKI   "},
        {"jkowal", "JK", "JKOWAL         "}, // a full name of two characters: the login
        {"x", "Bartłomiej Wiśniewski", "BARTLOMIEJ WISN"}, // 20 characters keep 15
        {"x", "Łoś Ósma", "LOS OSMA       "},
        {"x", "Łódź", "LODZ           "},
    };
    for (const Case& c : cases) {
        a4User.USERNAME = QString::fromUtf8(c.login);
        a4User.USERFULLNAME = QString::fromUtf8(c.full);
        const QString stored = a4scrambleUser();
        EXPECT_EQ(stored.size(), 15) << c.full;
        EXPECT_NE(stored, QString::fromUtf8(c.stored)) << "scrambled";
        EXPECT_EQ(a4unscrambleName(stored), QString::fromUtf8(c.stored)) << c.full;
        // Scrambling the already folded and padded name gives the same text, so the result depends
        // on the folded name alone and two stored forms can be compared directly.
        EXPECT_EQ(stored, a4scrambleName(QString::fromUtf8(c.stored)));
    }
    // "Ł" and "Ó" are stored as "L" and "O".
    EXPECT_EQ(a4scrambleName(QStringLiteral("ŁÓDŹ")), a4scrambleName(QStringLiteral("LODZ")));
    // Every byte goes through the field boundary and back unchanged.
    const QString s = a4scrambleName(QStringLiteral("Żółw 123"));
    // The scrambled text must consist of characters that cp1250 can hold, otherwise the conversion
    // to bytes would lose some of them and the name could not be restored.
    EXPECT_EQ(cp1250::toUnicode(cp1250::fromUnicode(s)), s);
    EXPECT_EQ(a4unscrambleName(a4scrambleName(QStringLiteral("  a"))), QStringLiteral("  A            "))
        << "trailing blanks kept";
}

// Seven bytes are 56 bits, which leaves five whole bits for each of eleven characters. The packing
// therefore loses detail: in the cases below "2" and "9" come back as "0", and "-" as ".".
TEST_F(Access, PackedNamesKeepElevenCharactersInSevenBytes)
{
    struct Case {
        const char* full;
        const char* back;
    } cases[] = {
        {"Jan Kowalski", "JAN KOWALSK"},
        {"Łucja 2", "LUCJA 0"},
        {"A-B.c 9x", "A.B.C 0X"},
        {"Ewa", "EWA"},
        {"@@", "JK"}, // a full name of two characters: the login
    };
    for (const Case& c : cases) {
        a4User.USERNAME = QStringLiteral("jk");
        a4User.USERFULLNAME = QString::fromUtf8(c.full);
        const QString packed = a4packName();
        // Seven is only the lower limit, because a zero byte is written as two bytes and makes the
        // text longer.
        EXPECT_GE(packed.size(), 7) << c.full;
        EXPECT_EQ(a4unpackName(packed), QString::fromUtf8(c.back)) << c.full;
    }
    // Eleven blanks pack to zero bytes, each written as 1, 1.
    a4User.USERFULLNAME = QStringLiteral("           ");
    // Seven zero bytes become fourteen bytes of 1. The login is still "jk" from the loop but is
    // not used: the fallback looks at the length of the full name, and eleven blanks are long
    // enough. Unpacking drops trailing blanks, so the name comes back empty.
    const QByteArray bytes = cp1250::fromUnicode(a4packName());
    EXPECT_EQ(bytes, QByteArray(14, '\x01'));
    EXPECT_EQ(a4unpackName(a4packName()), QString());
}

// --- The report link ----------------------------------------------------------------------

namespace {

// Adds a form with the label that carries the link. Both label pointers come from form_ and are of
// use only while it lives.
class ReportLink : public Access {
protected:
    void SetUp() override
    {
        Access::SetUp();
        form_.reset(new forms::Form(QStringLiteral("Tabela")));
        printLine = form_->add<forms::Label>(QStringLiteral("PrintLine"));
        // No test passes this label to a function, yet a send changes its caption, which the first
        // test checks.
        spy = form_->add<forms::Label>(QStringLiteral("Spy"));
        ut7setOwnSection(QStringLiteral("Dokumenty"));
    }
    std::unique_ptr<forms::Form> form_;
    forms::Label* printLine = nullptr;
    forms::Label* spy = nullptr;
};

} // namespace

TEST_F(ReportLink, IdleReportManagerTakesTheExactCommand)
{
    start(QStringLiteral("reportdesk"));
    ASSERT_TRUE(rp7connect(QStringLiteral("reportdesk"), *printLine, 15));
    EXPECT_TRUE(ib7seam::boxes().empty());
    EXPECT_EQ(rp7checkReady(QStringLiteral("reportdesk"), *printLine, 15), 1);
    const QString report = progs_.filePath(QStringLiteral("RAPORTY/Faktura VAT.vqr"));
    // The command is built as action, path with a blank before the comma, alias, the number, the
    // link name of this application and 0, closed by "> ". The extra text follows; here it is
    // empty, so the command ends in that blank.
    ASSERT_TRUE(rp7send(*printLine, QStringLiteral("RP7VIEW"), report, QStringLiteral("DOKUMENT"), 12, QString()));
    const QString want = QStringLiteral("<R RP7VIEW,") + report + QStringLiteral(" ,DOKUMENT,12,")
        + forms::linkApplication() + QStringLiteral(",0> ");
    ASSERT_TRUE(waitLog(QStringLiteral("reportdesk POKE <R")));
    // Comparing the whole filtered list checks two things at once: the exact text and that it was
    // poked a single time.
    EXPECT_EQ(lines().filter(QStringLiteral("reportdesk POKE")), QStringList({"reportdesk POKE " + want}));
    EXPECT_EQ(spy->caption(), QStringLiteral("8"));

    // A path or an alias with "," or ">" would shift the fields: refused, nothing poked.
    ib7seam::setDefault(IB7_OK);
    EXPECT_FALSE(rp7send(*printLine, QStringLiteral("RP7PRINT"), report, QStringLiteral("DOK,UMENT"), 1, QString()));
    EXPECT_FALSE(rp7send(*printLine, QStringLiteral("RP7PRINT"), progs_.filePath(QStringLiteral("a>b.vqr")),
                         QStringLiteral("DOKUMENT"), 1, QStringLiteral("<S 1>")));
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_TRUE(ib7seam::boxes()[0].description.contains(QStringLiteral("DOK,UMENT")));
    // The extra text after the closing part may hold anything.
    ASSERT_TRUE(rp7send(*printLine, QStringLiteral("RP7PRINT"), report, QStringLiteral("DOKUMENT"), 3,
                        QStringLiteral("<S 1,2>")));
    ASSERT_TRUE(waitLog(QStringLiteral("reportdesk POKE <R RP7PRINT")));
    // Four sends were made in this test; the two refused ones must have left no trace in the log.
    EXPECT_EQ(countLog(QStringLiteral("reportdesk POKE")), 2);
    EXPECT_TRUE(hasLog(QStringLiteral("reportdesk POKE <R RP7PRINT,") + report + QStringLiteral(" ,DOKUMENT,3,")
                       + forms::linkApplication() + QStringLiteral(",0> <S 1,2>")));
}

TEST_F(ReportLink, BusyReportManagerShowsTheBoxAndGetsNothing)
{
    // Set around the start only, so that the double inherits it and later programs do not.
    qputenv("SUITE_DOUBLE_BUSY", "1");
    start(QStringLiteral("reportdesk"));
    qunsetenv("SUITE_DOUBLE_BUSY");
    // The same busy state is reported in two ways: rp7checkReady returns -20 in silence, while
    // rp7connect further down shows a box and returns false.
    EXPECT_EQ(rp7checkReady(QStringLiteral("reportdesk"), *printLine, 15), -20);
    EXPECT_TRUE(ib7seam::boxes().empty()) << "no box for the queue's check";

    shootBoxes(QStringLiteral("rp7isIdle_busy"));
    ib7seam::answer(IB7_OK);
    EXPECT_FALSE(rp7connect(QStringLiteral("reportdesk"), *printLine, 15));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title, QStringLiteral("Menedżer raportów zajęty !!"));
    EXPECT_EQ(ib7seam::boxes()[0].flags & 0xFF, 80);
    // Nothing was poked: the process answers a request after the poke would have come.
    EXPECT_EQ(rp7checkReady(QStringLiteral("reportdesk"), *printLine, 15), -20);
    EXPECT_EQ(countLog(QStringLiteral("reportdesk POKE")), 0);
}

TEST_F(ReportLink, MissingOrStoppedReportManager)
{
    // No program file, flag 8: error 5001.
    ib7seam::setDefault(IB7_YES);
    // 15 contains flag 8, so the missing program is reported. The probe below passes 2 alone and
    // stays silent.
    EXPECT_FALSE(rp7connect(QStringLiteral("reportdesk"), *printLine, 15));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains(QStringLiteral("'reportdesk.EXE'  nie ma w katalogu: '")))
        << ib7seam::boxes()[0].title.toStdString();
    EXPECT_TRUE(ib7seam::boxes()[0].title.contains(QStringLiteral("5001")));
    // Without flag 8 nothing is said.
    ib7seam::clearBoxes();
    rp7probe(QStringLiteral("reportdesk"), *printLine, 2);
    EXPECT_FALSE(rp7connected());
    EXPECT_TRUE(ib7seam::boxes().empty());

    // A stopped report manager whose file is there: flag 2 starts it once.
    install(QStringLiteral("reportdesk"));
    rp7probe(QStringLiteral("reportdesk"), *printLine, 2);
    // The second probe has to find a running program. Without this wait, the count of one START
    // below would not show that a ready report manager is left alone.
    ASSERT_TRUE(waitLog(QStringLiteral("reportdesk READY")));
    rp7probe(QStringLiteral("reportdesk"), *printLine, 2);
    EXPECT_TRUE(rp7connected());
    EXPECT_EQ(countLog(QStringLiteral("reportdesk START")), 1);
    EXPECT_EQ(forms::link(*printLine).linkMode(), 0) << "the probe lets the link go";
}

TEST_F(ReportLink, AReportManagerSlowToStartIsWaitedFor)
{
    // Started by the probe on a loaded machine, it answers after the first second: the print
    // asked for is not dropped without a word.
    install(QStringLiteral("reportdesk"));
    // The variable delays the double's answer. Unlike in the test above, nothing waits between the
    // probe and the check of rp7connected(), so the waiting has to happen inside that one call of
    // rp7probe.
    qputenv("SUITE_DOUBLE_LATE", "2500");
    rp7probe(QStringLiteral("reportdesk"), *printLine, 2);
    qunsetenv("SUITE_DOUBLE_LATE");
    EXPECT_TRUE(rp7connected());
    EXPECT_EQ(countLog(QStringLiteral("reportdesk START")), 1);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(ReportLink, TitleAndFlagsOfAReportFile)
{
    // Appends a number as four bytes, lowest first: 0x04000005 becomes 05 00 00 04.
    auto le = [](QByteArray& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    // Appends a text as its length in bytes followed by the bytes, with no terminator. An empty
    // text is just four zero bytes.
    auto text = [&](QByteArray& b, const QByteArray& t) {
        le(b, std::uint32_t(t.size()));
        b.append(t);
    };
    QByteArray file;
    text(file, "VQ_RAPORT");
    text(file, "");
    text(file, "#globals#");
    // Five numbers lie between the third text and the title. The reader has to pass exactly these
    // 20 bytes, or it would take one of the numbers for the length of the title.
    for (std::uint32_t v : {100u, 80u, 0u, 0u, 0u}) le(file, v);
    // The title is stored in cp1250, where its 17 characters take 17 bytes; in UTF-8 the "ż" would
    // need two.
    text(file, cp1250::fromUnicode(u"Faktura sprzedaży"));
    le(file, 0x04000005u);
    const QString path = run_.filePath(QStringLiteral("f.vqr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    // f stays in scope until the end of the test, so it is closed here to get the buffered bytes
    // to disk before rp7readTitle opens the path.
    f.close();
    std::int32_t flags = 0;
    QString title;
    ASSERT_TRUE(rp7readTitle(path, &flags, &title));
    EXPECT_EQ(title, QStringLiteral("Faktura sprzedaży"));
    EXPECT_EQ(flags, 0x04000005);
    // A file that does not exist gives false; what then stands in flags and title is not checked.
    EXPECT_FALSE(rp7readTitle(run_.filePath(QStringLiteral("brak.vqr")), &flags, &title));
}
