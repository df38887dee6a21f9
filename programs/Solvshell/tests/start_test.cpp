// The suite manager's start and end: its settings on a fresh and a redirected installation,
// the first run, the delayed report-manager start, the daily rebuild on the settable clock,
// and real processes of the program (a second start, a refused login, the bar options
// across two starts).

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AA_INIT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/MVC_PGPL.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"
#include "programs/Solvshell/tests/shell_files.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"
#include "ui/formseam.h"

#include "platform/dde/dde.h"
#include "platform/forms/links.h"
#include "platform/forms/menu.h"
#include "platform/forms/screen.h"
#include "platform/forms/testing/formtester.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Waits (events running) until the stub's log holds n lines; its lines.
QStringList waitForLog(const QString& path, int n)
{
    QElapsedTimer t;
    t.start();
    while (logLines(path).size() < n && t.elapsed() < 60000) forms::testing::processEvents(20);
    return logLines(path);
}

class ShellStart : public ::testing::Test {
protected:
    QTemporaryDir run;
    QTemporaryDir dir{QFileInfo(QStringLiteral(SOLVSHELL_EXE)).absolutePath() + QStringLiteral("/start-XXXXXX")};
    QString prog;
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(run.isValid() && dir.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        prog = dir.filePath(QStringLiteral("prog"));
        QDir().mkpath(prog);
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        pl7resetForTests();
        passFrmResetForTests();
        a4resetForTests();
        sh4resetForTests();
        ini4 = ini4ShellState{};
        ini4setProgramFolder(prog);
        sh4Install([this] {
            ++ends;
            sh4EndSteps();
        });
        ib7seam::enable();
        fr7seam::enable();
        fbm7setPictureFolder(QString());
        fbm7load();
        sh4drawPictures();
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    }

    void TearDown() override
    {
        abLogoUnload();
        if (quickFrmExists()) quickFrm().hide();
        tim7resetForTests();
        sysclock::useRealTime();
        forms::testing::processEvents();
    }

    QString iniPath() const { return prog + QStringLiteral("/Solvshell.ini"); }
    QString iniText(const QString& path) const { return cp1250::toUnicode(bytesOf(path)); }
    QString stub(const QString& name)
    {
        const QString to = prog + QLatin1Char('/') + name;
        EXPECT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), to));
        return to + QStringLiteral(".log");
    }
    // The users file of the data folder with asking for the password switched off, and the
    // installation's Administrator ADMIN whom the start then logs in.
    void askOff()
    {
        QDir().mkpath(prog + QStringLiteral("/DANE"));
        a4setFolders(prog, prog + QStringLiteral("/DANE"));
        a4setSettingsFile(iniPath());
        if (!QFileInfo::exists(prog + QStringLiteral("/targos.sys"))) {
            a4AdminId = QStringLiteral("ADMIN");
            a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
            ASSERT_EQ(a4WriteSysFile(false), 0);
        }
        ASSERT_TRUE(a4LoadUserFile(false) || true);
        a4AskPassword = false;
        ASSERT_EQ(a4SaveUserFile(), 0);
        a4resetForTests();
    }
    QString shellInFolder()
    {
        const QString to = prog + QStringLiteral("/Solvshell");
        EXPECT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_EXE), to));
        return to;
    }
};

TEST_F(ShellStart, FreshInstallationGetsItsKeysAndTheFirstRunMark)
{
    ini4ReadShell();
    sh4FirstRun();
    EXPECT_TRUE(sh4.firstRun);
    const QString main = prog + QStringLiteral("\\");
    const QString text = iniText(iniPath());
    for (const QString& line :
         {QStringLiteral("IdLan=B"), QStringLiteral("KatalogGłówny=") + main,
          QStringLiteral("KatalogDanych=") + main + QStringLiteral("DANE"),
          QStringLiteral("KatalogIndeksów=") + main + QStringLiteral("INDEKSY"),
          QStringLiteral("KatalogLokalny=") + main + QStringLiteral("TEMP"), QStringLiteral("ArchiwizacjaDanych="),
          QStringLiteral("OdtwarzanieDanych="), QStringLiteral("FLHActive=0")})
        EXPECT_TRUE(text.contains(line + QStringLiteral("\r\n"))) << line.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stanowisko=")));
    // The first data-set key, byte for byte in CP1250; the other nine empty.
    EXPECT_TRUE(bytesOf(iniPath()).contains(QByteArray("PATH1=")
                                            + cp1250::fromUnicode(QString::fromUtf8(kSh4FirstDataSetHint)) + "\r\n"));
    for (int i = 2; i <= 10; ++i) EXPECT_TRUE(text.contains(QStringLiteral("PATH%1=\r\n").arg(i))) << i;
    EXPECT_TRUE(sh4.dataSets[1].isEmpty());
    EXPECT_TRUE(bytesOf(iniPath()).contains("KatalogG\xB3\xF3wny="));
    EXPECT_FALSE(text.contains(QStringLiteral("TypAplikacji")));
    for (const char* f : {"DANE", "INDEKSY", "TEMP"}) EXPECT_TRUE(QFileInfo(prog + "/" + f).isDir()) << f;
    EXPECT_EQ(bytesOf(prog + QStringLiteral("/DANE/Common.ini")), QByteArray("[Solvanta]\r\nRunCount=1\r\n"));
    EXPECT_EQ(sh4.reportDelay, 5);

    // The end copies the trading profile with its leading blank and writes the bar options.
    ini::writeString(prog + QStringLiteral("/DANE/Common.ini"), QStringLiteral("Solvanta"),
                     QStringLiteral("TypAplikacji"), QStringLiteral("9"));
    ini4ReadShell();
    EXPECT_EQ(ini4.typAplikacji, 9);
    sh4.menuShown = false;
    sh4.iconsShown = false;
    ini4SaveShell();
    const QString after = iniText(iniPath());
    EXPECT_TRUE(after.contains(QStringLiteral("TypAplikacji= 9\r\n")));
    EXPECT_TRUE(after.contains(QStringLiteral("PokazujMenu=NIE\r\n")));
    EXPECT_TRUE(after.contains(QStringLiteral("PokazujIkony=TAK\r\n"))); // menu hidden: icons written shown
    EXPECT_TRUE(after.contains(QStringLiteral("ZawszeNaWierzchu=NIE\r\n")));
    EXPECT_TRUE(after.contains(QStringLiteral("ZamknijWin=NIE\r\n")));
    EXPECT_FALSE(after.contains(QStringLiteral("Szerokość")));

    // A second run in the same data set is no first run.
    sh4resetForTests();
    sh4FirstRun();
    EXPECT_FALSE(sh4.firstRun);
}

TEST_F(ShellStart, RedirectSendsEveryKeyToTheNamedFile)
{
    const QString other = dir.filePath(QStringLiteral("inne.ini"));
    writeFile(iniPath(), cp1250::fromUnicode(QStringLiteral("[MIRVA]\r\nSolvanta=") + other + QStringLiteral("\r\n")));
    const QByteArray before = bytesOf(iniPath());
    ini4ReadShell();
    ini4SaveShell();
    EXPECT_EQ(bytesOf(iniPath()), before);
    EXPECT_EQ(ini4.path, other);
    const QString text = iniText(other);
    for (const char* key : {"IdLan=B", "KatalogDanych=", "FLHActive=0", "PATH1=", "PATH10=", "TypAplikacji= 0",
                            "PokazujMenu=TAK", "ZamknijWin=NIE"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << key;
}

TEST_F(ShellStart, ReportManagerDelayClampedAndStartedMinimisedOnce)
{
    struct Case {
        const char* value;
        int seconds; // 0: never
    };
    const QString log = stub(QStringLiteral("reportdesk"));
    quickFrm();
    tim7attachForm(quickFrm());
    for (const Case& c : {Case{"0", 0}, Case{"75", 60}, Case{"-3", 0}}) {
        SCOPED_TRACE(c.value);
        tim7resetForTests();
        tim7attachForm(quickFrm());
        ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("CzasRaportów"),
                         QString::fromLatin1(c.value));
        ini4ReadShell();
        EXPECT_EQ(sh4.reportDelay, c.seconds);
        sh4ArmReportDesk();
        sh4ArmReportDesk(); // re-arming keeps one action
        ASSERT_EQ(tim7pendingCount(), c.seconds ? 1 : 0);
        if (!c.seconds) continue;
        EXPECT_EQ(tim7pendingText(0), QStringLiteral("LOAD_RDESK"));
        sysclock::advanceMs(59000);
        tim7tick(kQuickFrmNumber);
        EXPECT_EQ(tim7pendingCount(), 1);
        sysclock::advanceMs(1000);
        tim7tick(kQuickFrmNumber);
        EXPECT_EQ(tim7pendingCount(), 0);
        // An announced end or change of user takes a pending start back: the next login arms it.
        sh4ArmReportDesk();
        sh4Broadcast();
        EXPECT_EQ(tim7pendingCount(), 0);
    }
    EXPECT_EQ(waitForLog(log, 1), QStringList{QStringLiteral("start window=minimised-nofocus")});
    // A missing report manager is left alone.
    QFile::remove(prog + QStringLiteral("/reportdesk"));
    sh4TimedAction(QStringLiteral("LOAD_RDESK"));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// Ticks of the rebuild timer every 30 s from `from` for `minutes`; the clock times at which
// the rebuild began (the end of the suite announced).
QStringList runTicks(const QString& setTime, const QDateTime& from, int minutes)
{
    tim7resetForTests();
    sh4ArmReindex(setTime);
    QStringList at;
    if (tim7pendingCount() == 0) return {QStringLiteral("never")};
    const QString action = tim7pendingText(0);
    const int h = int(ut7itemVal(action, 2)), m = int(ut7itemVal(action, 3));
    for (int i = 0; i <= minutes * 2; ++i) {
        const QDateTime t = from.addSecs(30 * i);
        sysclock::setNow(t);
        const int before = sh4broadcastCount();
        tim7delAction(QStringLiteral("REINDEX_TIME")); // taken out by the clock
        sh4ReindexTick(h, m);
        if (sh4broadcastCount() != before) at << t.toString(QStringLiteral("dd hh:mm:ss"));
    }
    return at;
}

TEST_F(ShellStart, DailyRebuildAtTheSetMinutes)
{
    // The program as it is installed, found by the name the manager asks for, "reindex.exe".
    const QString log = stub(QStringLiteral("Reindex"));
    ini4ReadShell();
    const QDate d(2026, 3, 2);
    EXPECT_EQ(runTicks(QStringLiteral("23:59"), QDateTime(d, QTime(23, 57)), 6), QStringList{"02 23:59:00"});
    sh4.reindexDone = false;
    EXPECT_EQ(runTicks(QStringLiteral("7"), QDateTime(d, QTime(6, 58)), 6), QStringList{"02 07:00:00"});
    sh4.reindexDone = false;
    EXPECT_EQ(runTicks(QStringLiteral(" 7:00 "), QDateTime(d, QTime(7, 0, 45)), 3), QStringList{"02 07:00:45"});
    sh4.reindexDone = false;
    for (const char* never : {"24:00", "12:60", "", "abc", "-1:00"})
        EXPECT_EQ(runTicks(QString::fromLatin1(never), QDateTime(d, QTime(12, 0)), 1), QStringList{"never"}) << never;
    // Hour 22 on two days: the mark clears once the two minutes are over.
    EXPECT_EQ(runTicks(QStringLiteral("22:00"), QDateTime(d, QTime(21, 59)), 24 * 60 + 3),
              (QStringList{"02 22:00:00", "03 22:00:00"}));
    // One start per rebuild above: 23:59, 7, 7:00 and hour 22 on two days.
    const QStringList lines = waitForLog(log, 5);
    EXPECT_EQ(lines, QStringList(5, QStringLiteral("start NOASK window=normal")));
    EXPECT_TRUE(ib7seam::boxes().empty());
    // Every tick queues the next one for 30 s.
    ASSERT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("REINDEX_TIME,22,0"));
}

TEST_F(ShellStart, WithoutTheRebuildProgramEveryTickOfTheTwoMinutesShowsTheBox)
{
    ini4ReadShell();
    ib7seam::setDefault(IB7_OK);
    const QStringList at = runTicks(QStringLiteral("12:00"), QDateTime(QDate(2026, 3, 2), QTime(11, 59)), 4);
    EXPECT_EQ(at, (QStringList{"02 12:00:00", "02 12:00:30", "02 12:01:00", "02 12:01:30"}));
    ASSERT_EQ(ib7seam::boxes().size(), 4u);
    const ib7seam::Box& b = ib7seam::boxes()[0];
    EXPECT_EQ(b.title, QStringLiteral("W katalogu ") + prog + QStringLiteral("\\ brak pliku REINDEX.EXE."));
    EXPECT_EQ(b.description,
              QStringLiteral("Automatyczna reindeksacja nie jest możliwa. Aby ręcznie wymusić reindeksację należy z "
                             "katalogu ")
                  + prog
                  + QStringLiteral("\\INDEKSY\\ na dysku wykasować wszytskie pliki indeksów o rozszeżeniu MDX. "
                                   "Będą one odbudowywane przy uruchamianiu aplikacji, które z nich korzystają."));
    EXPECT_FALSE(sh4.reindexDone);
}

// The whole start in this process, asking for the password switched off: the bar shown,
// the caption, the splash until "MHIDELOGO", the timers armed; screenshots of both.
TEST_F(ShellStart, StartShowsTheSplashThenTheBar)
{
    askOff();
    const QString firma = stub(QStringLiteral("firma"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH1"),
                     QStringLiteral("Firma główna,") + prog + QStringLiteral("\\DANE"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("CzasIndeksów"), QStringLiteral("23:00"));
    QElapsedTimer t;
    t.start();
    ASSERT_EQ(sh4Start(), 0);
    const qint64 ms = t.elapsed();
    std::printf("start to the bar shown: %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(quickFrm().visible());
    EXPECT_EQ(quickFrm().caption(), QStringLiteral("SOLVANTA (dane: Firma główna)"));
    EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
    ASSERT_TRUE(abLogoShown());
    EXPECT_EQ(abLogoFrm().width(), 7980);
    EXPECT_EQ(abLogoFrm().height(), 5220);
    EXPECT_NEAR(abLogoFrm().top(), (forms::Screen::height() - 5220) / 6, 15); // whole pixels
    EXPECT_EQ(quickFrm().top(), 0);
    EXPECT_EQ(quickFrm().width(), forms::Screen::width());
    // The window's own area, the menu and the bar's panel (the frame is the window manager's).
    EXPECT_EQ(quickFrm().height(), 1170);
    forms::testing::saveScreenshot(abLogoFrm(), QStringLiteral("solvshell_splash"));
    forms::testing::saveScreenshot(quickFrm(), QStringLiteral("solvshell_bar"));
    QStringList pending;
    for (int i = 0; i < tim7pendingCount(); ++i) pending << tim7pendingText(i);
    EXPECT_EQ(pending, (QStringList{"REINDEX_TIME,23,0", "MHIDELOGO", "LOAD_RDESK"}));
    sysclock::advanceMs(1000);
    tim7tick(kQuickFrmNumber);
    sysclock::advanceMs(1000);
    tim7tick(kQuickFrmNumber);
    EXPECT_FALSE(abLogoShown());
    // The first run in this data set started "firma" once.
    EXPECT_EQ(waitForLog(firma, 1).size(), 1);
}

// Asks this process's suite manager a user question through ddetool, as another program
// of the workstation does: the question executed, then the answer requested, while this
// process's events run (it serves the topic). The answer, or "!" when ddetool failed.
QString askThroughDdetool(const QString& question)
{
    QString answer;
    for (const QStringList& args :
         {QStringList{QStringLiteral("execute"), QStringLiteral("Solvshell|PlugT"), question},
          QStringList{QStringLiteral("request"), QStringLiteral("Solvshell|PlugT"), QStringLiteral("TalkMaster")}}) {
        QProcess p;
        p.start(QStringLiteral(DDETOOL_EXE), args);
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) forms::testing::processEvents(20);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("!") + QString::fromUtf8(p.readAllStandardError());
        answer = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return answer;
}

// The endpoint closed and unloaded: the next start serves its topic anew.
void stopServing()
{
    (void)forms::serverLink(plugFrm()).setLinkMode(0);
    plugFrm().unload();
}

// Started in a data set whose users file does not ask for the password (one the suite
// saved, or a folder named by hand that holds only the file's head), a switch to the
// company's data set, whose users file asks, shows that data set's login window; nobody
// holds any right while it is shown, and the user it logs in gets his group's rights.
TEST_F(ShellStart, SwitchToADataSetThatAsksShowsItsLoginAndGivesNoRightsBeforeIt)
{
    struct Case {
        const char* name;
        bool byHand; // the start folder named in Solvshell.ini, holding only the head
    };
    const QString application = forms::linkApplication();
    for (const Case c : {Case{"practice set", false}, Case{"folder named by hand", true}}) {
        SCOPED_TRACE(c.name);
        const QString firma = prog + QStringLiteral("/FIRMA");
        QDir(prog).removeRecursively();
        QDir().mkpath(firma);
        a4resetForTests();
        a4User = a4UserRecord{};
        sh4resetForTests();
        ini4 = ini4ShellState{};
        ini4setProgramFolder(prog);
        fr7seam::enable();
        ib7seam::enable();
        ib7seam::setDefault(IB7_OK);
        a4setSettingsFile(iniPath());
        a4setFolders(prog, prog);
        a4AdminId = QStringLiteral("ADMIN");
        a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
        ASSERT_EQ(a4WriteSysFile(false), 0);
        // The company's users: Kowalski of a group with rights 3 and 20; asking switched on.
        a4setFolders(prog, firma);
        a4LoadUserFile(false);
        a4AddGroup(QStringLiteral("Sprzedawcy"));
        for (int r : {3, 20}) a4Groups.back().rights[size_t(r - 1)] = true;
        a4AddUser(QStringLiteral("Kowalski"));
        a4SetPassword(QStringLiteral("Kowalski"), QStringLiteral("tajne1"));
        ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
        a4resetForTests();
        if (c.byHand) {
            QDir().mkpath(prog + QStringLiteral("/RECZNY"));
            writeFile(prog + QStringLiteral("/RECZNY/Users.dbf"), "USR21   ");
            ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("KatalogDanych"),
                             prog + QStringLiteral("\\RECZNY\\"));
        } else {
            askOff();
            ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH1"),
                             QStringLiteral("Ćwiczenia,") + prog + QStringLiteral("\\DANE"));
        }
        ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH2"),
                         QStringLiteral("Firma,") + prog + QStringLiteral("\\FIRMA"));
        const QByteArray startFolder = c.byHand ? QByteArrayLiteral("\\RECZNY\\") : QByteArrayLiteral("\\DANE\\");

        // This process is the suite manager, serving its topic in a socket folder of its own.
        QTemporaryDir sockets;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sockets.path()));
        stopServing();
        forms::setLinkApplication(QStringLiteral("Solvshell"));
        ASSERT_EQ(sh4Start(), 0);
        EXPECT_TRUE(fr7seam::shown().empty());
        EXPECT_EQ(askThroughDdetool(QStringLiteral("USERACCESS")), QString(150, QLatin1Char('1')));

        QString nameDuring = QStringLiteral("?"), rightsDuring = QStringLiteral("?");
        fr7seam::onShown([&](forms::Form& f) {
            if (f.name() != QLatin1String("PassFrm")) return;
            nameDuring = askThroughDdetool(QStringLiteral("USERNAME"));
            rightsDuring = askThroughDdetool(QStringLiteral("USERACCESS"));
        });
        for (const char* step :
             {"PassFrm type Input(0) KOWALSKI", "PassFrm type Input(1) tajne1", "PassFrm command =OK"})
            fr7seam::step(QString::fromLatin1(step));
        // The data set chosen from the System menu with the pointer.
        QuickFrm& b = quickFrm();
        auto* title = b.get<forms::Menu>(QStringLiteral("mTitle"), 0);
        ASSERT_NE(title, nullptr);
        QMenuBar* menuBar = b.menuBar();
        forms::testing::FormDriver d(b);
        d.clickAt(menuBar->mapTo(b.window(), menuBar->actionGeometry(title->action()).center()));
        QMenu* menu = title->action()->menu();
        QElapsedTimer t;
        t.start();
        while (!menu->isVisible() && t.elapsed() < 60000) forms::testing::processEvents(20);
        ASSERT_TRUE(menu->isVisible());
        QAction* firmaItem = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Firma")) firmaItem = a;
        ASSERT_NE(firmaItem, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(firmaItem).center());
        forms::testing::processEvents();

        ASSERT_EQ(fr7seam::shown().size(), 1u);
        EXPECT_EQ(fr7seam::shown()[0].caption, QStringLiteral("Identyfikacja użytkownika (Firma)"));
        EXPECT_EQ(nameDuring, QString());
        EXPECT_EQ(rightsDuring, QString());
        QString rights(150, QLatin1Char('0'));
        rights[2] = rights[19] = QLatin1Char('1');
        EXPECT_EQ(a4User.USERNAME, QStringLiteral("Kowalski"));
        EXPECT_EQ(askThroughDdetool(QStringLiteral("USERACCESS")), rights);
        EXPECT_TRUE(bytesOf(iniPath()).contains("KatalogDanych=" + QFile::encodeName(prog) + "\\FIRMA\\\r\n"));
        EXPECT_FALSE(bytesOf(iniPath()).contains(startFolder));

        fr7seam::onShown({});
        abLogoUnload();
        quickFrm().hide();
        tim7resetForTests();
        stopServing();
        forms::setLinkApplication(application);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        forms::testing::processEvents();
    }
}

class ShellProcess : public ShellStart { };

TEST_F(ShellProcess, SecondStartBringsTheFirstForwardAndEnds)
{
    const QString exe = shellInFolder();
    testsupport::PeerProcess first;
    ASSERT_TRUE(first.start(exe)); // it waits at the login window
    // Its endpoint is served once it has read its settings.
    const QString socket = run.path() + QStringLiteral("/solvanta-dde/solvshell.plugt");
    QElapsedTimer wait;
    wait.start();
    while (!QFileInfo::exists(socket) && first.running() && wait.elapsed() < 60000) forms::testing::processEvents(20);
    ASSERT_TRUE(QFileInfo::exists(socket));
    const QByteArray before = bytesOf(iniPath());
    ASSERT_FALSE(before.isEmpty());
    QProcess second;
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // It says where the suite runs.
    const QString folder = QFileInfo(exe).absolutePath();
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(),
              QStringLiteral("Solvshell: SOLVANTA już działa (katalog programu ") + folder
                  + QStringLiteral("); przekazano do niej uruchomienie."));
    // A start from another program folder hands itself over too, says so, and ends with 3
    // (scripts/demo then starts its own).
    const QString other = dir.filePath(QStringLiteral("inny"));
    QDir().mkpath(other);
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_EXE), other + QStringLiteral("/Solvshell")));
    QProcess third;
    third.start(other + QStringLiteral("/Solvshell"), {});
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(third.exitCode(), 3);
    EXPECT_EQ(QString::fromUtf8(third.readAllStandardOutput()).trimmed(),
              QStringLiteral("Solvshell: SOLVANTA już działa (katalog programu ") + folder
                  + QStringLiteral("); przekazano do niej uruchomienie, choć ten program stoi w ")
                  + QDir(other).canonicalPath() + QLatin1Char('.'));
    EXPECT_EQ(bytesOf(iniPath()), before);
    EXPECT_TRUE(first.running());
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("TalkMaster")).isOk());
    ASSERT_TRUE(link.setLinkMode(2).isOk());
    ASSERT_TRUE(link.linkRequest().isOk());
    EXPECT_EQ(link.value(), QStringLiteral("ACTIVE"));
    (void)link.setLinkMode(0);
    first.kill();
}

TEST_F(ShellProcess, RefusedLoginEndsTheSuiteAndBarOptionsCarryToTheNextStart)
{
    const QString exe = shellInFolder();
    a4setFolders(prog, prog + QStringLiteral("/DANE"));
    a4setSettingsFile(iniPath());
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    // The options a user set, with the menu hidden.
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("ZawszeNaWierzchu"), QStringLiteral("TAK"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("ZamknijWin"), QStringLiteral("TAK"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PokazujIkony"), QStringLiteral("NIE"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PokazujMenu"), QStringLiteral("NIE"));
    // The first attempt waits, its password typed, until the test has seen the places of
    // the windows: the places file and both logs show a mask for it.
    const QString places = dir.filePath(QStringLiteral("places"));
    QString script;
    for (int i = 0; i < 3; ++i)
        script += QStringLiteral("PassFrm type Input(0) ADMIN\nPassFrm type Input(1) zle%1\n").arg(i)
            + (i == 0 ? QStringLiteral("PassFrm wait ") + dir.filePath(QStringLiteral("seen")) + QStringLiteral("\n")
                      : QString())
            + QStringLiteral("PassFrm command =OK\n");
    const QString scriptPath = dir.filePath(QStringLiteral("form.txt"));
    writeFile(scriptPath, script.toUtf8());
    const QString log = dir.filePath(QStringLiteral("form.log"));
    const QString boxes = dir.filePath(QStringLiteral("boxes.log"));
    const QString answers = dir.filePath(QStringLiteral("boxes.txt"));
    writeFile(answers, "default OK\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUITE_FORM_SCRIPT"), scriptPath);
    env.insert(QStringLiteral("SUITE_FORM_LOG"), log);
    env.insert(QStringLiteral("SUITE_IB7_LOG"), boxes);
    env.insert(QStringLiteral("SUITE_IB7_SCRIPT"), answers);
    env.insert(QStringLiteral("SUITE_FORM_PLACES"), places);
    p.setProcessEnvironment(env);
    p.start(exe, {});
    // The password box as the places file gives it while the first attempt waits.
    QString passwordBox, placesSeen;
    QElapsedTimer seen;
    seen.start();
    while (passwordBox.isEmpty() && p.state() != QProcess::NotRunning && seen.elapsed() < 60000) {
        placesSeen = QString::fromUtf8(bytesOf(places + QStringLiteral(".Solvshell")));
        for (const QString& l : placesSeen.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("control\tPassFrm\tInput\t1\t"))) passwordBox = l;
        if (passwordBox.isEmpty()) QThread::msleep(20);
    }
    writeFile(dir.filePath(QStringLiteral("seen")), "");
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(passwordBox.endsWith(QStringLiteral("\t********"))) << passwordBox.toStdString();
    EXPECT_FALSE(placesSeen.contains(QStringLiteral("zle")));
    EXPECT_EQ(logLines(log).count(QStringLiteral("shown\tPassFrm\tIdentyfikacja użytkownika")), 3);
    EXPECT_EQ(logLines(log).count(QStringLiteral("step\tPassFrm\tPassFrm type Input(1) ********")), 3);
    for (const QString& file : {log, boxes}) EXPECT_FALSE(bytesOf(file).contains("zle")) << file.toStdString();
    // Written at the end: the options as read, the menu as shown at start.
    const QString text = iniText(iniPath());
    EXPECT_TRUE(text.contains(QStringLiteral("PokazujMenu=TAK\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("PokazujIkony=NIE\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ZawszeNaWierzchu=TAK\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ZamknijWin=TAK\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("TypAplikacji= 0\r\n")));
}

} // namespace

namespace {

// The installed suite manager started on the files of each case, its login window driven by
// the script: whether the window was shown, and the user and rights that another program
// of the workstation then gets over DDE (empty when the suite ended instead).
TEST_F(ShellProcess, EveryStartHoldsAUserOfTheUsersFileOrShowsTheLogin)
{
    const QString exe = shellInFolder();
    const QString dane = prog + QStringLiteral("/DANE");
    struct Case {
        const char* what;
        bool settingsFile; // targos.sys with ADMIN / admin1
        bool askOff; // the users file's switch off, no users in it
        bool damaged; // users in the file, a foreign tag after the first record
        const char* script;
        const char* user; // as other programs get him; nullptr: the suite ended
    };
    const Case cases[] = {
        {"switch off without a settings file", false, true, false, "PassFrm command =ANULUJ\n", nullptr},
        {"foreign tag after the first record", true, false, true,
         "PassFrm type Input(0) admin\nPassFrm type Input(1) admin1\nPassFrm command =OK\n", "ADMIN"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dane).removeRecursively();
        QDir().mkpath(dane);
        QFile::remove(prog + QStringLiteral("/targos.sys"));
        a4resetForTests();
        a4setFolders(prog, dane);
        a4setSettingsFile(iniPath());
        if (c.settingsFile) {
            a4AdminId = QStringLiteral("ADMIN");
            a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
            ASSERT_EQ(a4WriteSysFile(false), 0);
        }
        a4LoadUserFile(false);
        if (c.askOff) a4AskPassword = false;
        if (c.damaged) {
            a4AddGroup(QStringLiteral("Sprzedawcy"));
            a4AddUser(QStringLiteral("Kowalski"));
        }
        ASSERT_EQ(a4SaveUserFile(), A4_SAVED);
        if (c.damaged) {
            QByteArray bytes = bytesOf(dane + QStringLiteral("/Users.dbf"));
            qsizetype pos = 8 + 2; // the head, the first record's tag
            for (int item = 0; item < 4; ++item)
                pos += 2 + (static_cast<unsigned char>(bytes[pos]) | static_cast<unsigned char>(bytes[pos + 1]) << 8);
            ASSERT_LT(pos, bytes.size());
            bytes[pos] = char(bytes[pos] ^ 0x5A); // the second record's tag
            writeFile(dane + QStringLiteral("/Users.dbf"), bytes);
        }
        a4resetForTests();
        ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("KatalogDanych"),
                         prog + QStringLiteral("\\DANE\\"));
        const QString scriptPath = dir.filePath(QStringLiteral("form%1.txt").arg(++n));
        writeFile(scriptPath, c.script);
        const QString log = dir.filePath(QStringLiteral("form%1.log").arg(n));
        const QString answers = dir.filePath(QStringLiteral("boxes.txt"));
        writeFile(answers, "default OK\n");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUITE_FORM_SCRIPT"), scriptPath);
        env.insert(QStringLiteral("SUITE_FORM_LOG"), log);
        env.insert(QStringLiteral("SUITE_IB7_SCRIPT"), answers);
        p.setProcessEnvironment(env);
        p.start(exe, {});
        // The login window answered; then what the other programs are told.
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && !logLines(log).contains(QStringLiteral("closed\tPassFrm"))
               && t.elapsed() < 60000)
            forms::testing::processEvents(50);
        QString user;
        while (c.user && p.state() == QProcess::Running && (user.isEmpty() || user.startsWith(QLatin1Char('!')))
               && t.elapsed() < 60000) {
            user = askThroughDdetool(QStringLiteral("USERNAME"));
            forms::testing::processEvents(50);
        }
        EXPECT_EQ(logLines(log).count(QStringLiteral("shown\tPassFrm\tIdentyfikacja użytkownika")), 1);
        if (!c.user) {
            if (p.state() != QProcess::NotRunning) p.waitForFinished(60000);
            EXPECT_EQ(p.state(), QProcess::NotRunning);
            EXPECT_EQ(p.exitCode(), 0);
            continue;
        }
        EXPECT_EQ(user, QString::fromLatin1(c.user));
        EXPECT_EQ(askThroughDdetool(QStringLiteral("USERACCESS")), QString(150, QLatin1Char('1')));
        EXPECT_EQ(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished(60000);
    }
}

} // namespace
