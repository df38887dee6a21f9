// The launcher bar and what the user does on it: starting and activating programs (real
// stub processes), the user questions and the bar state over DDE, the broadcast, the menus
// and their rights, the data-set switch, the icon panel and the layouts, the options window,
// the file chooser, archive and restore, and the about box, with screenshots.

#include "programs/Solvshell/AA_EVNT.h"
#include "programs/Solvshell/AA_INIT.h"
#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/ACC_SUB.h"
#include "programs/Solvshell/AbLogoFrm.h"
#include "programs/Solvshell/BQ_INI.h"
#include "programs/Solvshell/FileForm.h"
#include "programs/Solvshell/MVC_PGPL.h"
#include "programs/Solvshell/MoreFrm.h"
#include "programs/Solvshell/OptFrm.h"
#include "programs/Solvshell/PassFrm.h"
#include "programs/Solvshell/QuickFrm.h"
#include "programs/Solvshell/ShellPics.h"
#include "programs/Solvshell/tests/shell_files.h"
#include "uiext/MV_MENU.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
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
#include "platform/system/autostart.h"
#include "platform/system/sysclock.h"
#include "platform/testsupport/peer.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs events until cond holds (60 s at most); whether it holds.
bool waitUntil(const std::function<bool()>& cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 60000) forms::testing::processEvents(20);
    return cond();
}

QString iniText(const QString& path) { return cp1250::toUnicode(bytesOf(path)); }

class Launcher : public ::testing::Test {
protected:
    QTemporaryDir run;
    QTemporaryDir dir{QFileInfo(QStringLiteral(SOLVSHELL_EXE)).absolutePath() + QStringLiteral("/launch-XXXXXX")};
    QString prog, data;
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        ASSERT_TRUE(run.isValid() && dir.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(run.path() + QStringLiteral("/config")));
        prog = dir.filePath(QStringLiteral("prog"));
        data = prog + QStringLiteral("/DANE");
        QDir().mkpath(data);
        resetProgramForTests();
        tim7resetForTests();
        fr7resetForTests();
        pl7resetForTests();
        passFrmResetForTests();
        a4resetForTests();
        sh4resetForTests();
        ini4 = ini4ShellState{};
        ini4setProgramFolder(prog);
        sh4Install([this] { ++ends; });
        ib7seam::enable();
        fr7seam::enable();
        fbm7setPictureFolder(QString());
        fbm7load();
        sh4drawPictures();
        cr7init(9);
        kb7init(9);
        sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        // This process is the suite manager: its endpoint serves "Solvshell|PlugT".
        forms::setLinkApplication(QStringLiteral("Solvshell"));
        plugLoad();
        ASSERT_TRUE(plugFrm().serving());
        ini4ReadShell();
        a4setFolders(prog, data);
        a4setSettingsFile(iniPath());
    }

    void TearDown() override
    {
        writeFile(prog + QStringLiteral("/peers.stop"), "");
        moreUnload();
        optFrmUnload();
        abLogoUnload();
        if (quickFrmExists()) quickFrm().hide();
        tim7resetForTests();
        sysclock::useRealTime();
        forms::testing::processEvents();
    }

    QString iniPath() const { return prog + QStringLiteral("/Solvshell.ini"); }

    // A stub program of the suite in the program folder; its log.
    QString peer(const QString& name, const char* mode = nullptr)
    {
        EXPECT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_PEER), prog + QLatin1Char('/') + name));
        if (mode) writeFile(prog + QLatin1Char('/') + name + QStringLiteral(".mode"), mode);
        return prog + QLatin1Char('/') + name + QStringLiteral(".log");
    }
    static int count(const QString& log, const QString& line) { return int(logLines(log).count(line)); }

    // The bar as the start builds it, with the current user's menus.
    QuickFrm& bar()
    {
        QuickFrm& b = quickFrm();
        tim7attachForm(b);
        sh4ShowMenus(true);
        b.move(0, 0, forms::Screen::width(), 1230);
        sh4BarIcons();
        kb7formLoad(b);
        b.show();
        b.layoutBar();
        return b;
    }
    // A command issued by a control of the form (its dm7ctrl carrier), as a click.
    static void command(forms::Form& form, const QString& text)
    {
        forms::Control* c = form.control(QStringLiteral("dm7ctrl"));
        ASSERT_NE(c, nullptr);
        c->setTag(QStringLiteral("FB<C ") + text + QStringLiteral(">"));
        fr7click(*c);
    }
    // Asking for the password switched off in the users file of folder: the login of that
    // data set needs no window.
    static void askOff(const QString& programFolder, const QString& folder)
    {
        QDir().mkpath(folder);
        a4setFolders(programFolder, folder);
        (void)a4LoadUserFile(false);
        a4AskPassword = false;
        ASSERT_EQ(a4SaveUserFile(), 0);
        a4resetForTests();
    }
    void userWithRights(std::initializer_list<int> rights)
    {
        a4User.USERNAME = QStringLiteral("KOWALSKI");
        a4User.USERACCESS = QString(150, QLatin1Char('0'));
        for (int r : rights) a4User.USERACCESS[r - 1] = QLatin1Char('1');
    }
    static QStringList boxTitles()
    {
        QStringList t;
        for (const ib7seam::Box& b : ib7seam::boxes()) t << b.title;
        return t;
    }
};

// While set, a wait of the launcher runs until the stub program's topic answers (real time,
// 30 s at most), so that its one second is a second in which the stub got going.
class HoldUntilServing {
public:
    explicit HoldUntilServing(QString log) : log_(std::move(log))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const QStringList l = logLines(log_);
            if (!l.contains(QStringLiteral("start")) || l.contains(QStringLiteral("serving"))) return;
            QElapsedTimer t;
            t.start();
            while (!logLines(log_).contains(QStringLiteral("serving")) && t.elapsed() < 30000) QThread::msleep(10);
        });
        timer_.start();
    }

private:
    QString log_;
    QTimer timer_;
};

TEST_F(Launcher, RunActivatesARunningProgramAndStartsAMissingOneOnce)
{
    QuickFrm& b = bar();
    // Kasa runs already: brought forward, nothing started.
    const QString kasa = peer(QStringLiteral("Kasa"));
    ASSERT_TRUE(QProcess::startDetached(prog + QStringLiteral("/Kasa"), {}));
    ASSERT_TRUE(waitUntil([&] { return count(kasa, QStringLiteral("linked")) == 1; }));
    command(b, QStringLiteral("RUN,KASA"));
    ASSERT_TRUE(waitUntil([&] { return count(kasa, QStringLiteral("execute ACTIVATE")) == 1; }));
    EXPECT_EQ(count(kasa, QStringLiteral("start")), 1);

    // Osoby does not run: started once, tested again a second later, no "ACTIVATE".
    const QString osoby = peer(QStringLiteral("osoby"));
    {
        HoldUntilServing hold(osoby);
        command(b, QStringLiteral("RUN,OSOBY"));
    }
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return count(osoby, QStringLiteral("linked")) == 1; }));
    EXPECT_EQ(count(osoby, QStringLiteral("start")), 1);
    EXPECT_FALSE(logLines(osoby).contains(QStringLiteral("execute ACTIVATE")));
    // A second RUN finds it and brings it forward.
    command(b, QStringLiteral("RUN,OSOBY"));
    ASSERT_TRUE(waitUntil([&] { return count(osoby, QStringLiteral("execute ACTIVATE")) == 1; }));
    EXPECT_EQ(count(osoby, QStringLiteral("start")), 1);
}

// The documents program started from the bar's "&Aplikacje" menu: the title clicked at its
// place on the bar, "&Dokumenty" at its place in the menu that opened.
TEST_F(Launcher, ApplicationsMenuStartsTheDocumentsProgram)
{
    const QString dokument = peer(QStringLiteral("dokument"));
    QuickFrm& b = bar();
    auto* title = b.get<forms::Menu>(QStringLiteral("mTitle"), 1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->caption(), QStringLiteral("&Aplikacje"));
    QMenuBar* menuBar = b.menuBar();
    forms::testing::FormDriver d(b);
    d.clickAt(menuBar->mapTo(b.window(), menuBar->actionGeometry(title->action()).center()));
    QMenu* menu = title->action()->menu();
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    // The bar and its open menu as they stand on the screen.
    {
        QImage shot(b.window()->width(), menu->geometry().bottom() + 10, QImage::Format_RGB32);
        shot.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter p(&shot);
        p.drawImage(QPoint(0, 0), forms::testing::renderedImage(b));
        p.drawPixmap(menu->geometry().topLeft() - b.window()->geometry().topLeft(), menu->grab());
        p.end();
        EXPECT_TRUE(shot.save(forms::testing::screenshotDir() + QStringLiteral("/solvshell_menu_aplikacje.png")));
    }
    auto* item = b.get<forms::Menu>(QStringLiteral("mT1Item"), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption(), QStringLiteral("&Dokumenty"));
    {
        HoldUntilServing hold(dokument);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item->action()).center());
        forms::testing::processEvents();
    }
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return count(dokument, QStringLiteral("linked")) == 1; }));
    EXPECT_EQ(count(dokument, QStringLiteral("start")), 1);
}

TEST_F(Launcher, MissingOrSlowProgramGivesItsBox)
{
    QuickFrm& b = bar();
    ib7seam::setDefault(IB7_OK);
    command(b, QStringLiteral("RUN,TAXBOOK"));
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    EXPECT_EQ(ib7seam::boxes()[0].title,
              QStringLiteral("'TAXBOOK' - problem z odnalezieniem pliku. ") + QDir::cleanPath(prog)
                  + QStringLiteral(" !!"));
    EXPECT_EQ(ib7seam::boxes()[0].description,
              QStringLiteral("Proszę sprawdzić czy aplikacja, która ma zostać uruchomiona znajduje się w podanym "
                             "katalogu."));

    // A program that does not answer within the second: the cannot-connect box.
    const QString slow = peer(QStringLiteral("dokument"), "slow");
    command(b, QStringLiteral("RUN,DOKUMENT"));
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    const ib7seam::Box& box = ib7seam::boxes()[1];
    EXPECT_EQ(box.title, QStringLiteral("Nie mogę się połączyć z DOKUMENT !"));
    EXPECT_EQ(box.description,
              QStringLiteral("Proszę zamknąć niepotrzebne okna - Twój system jest za mały na pracę z "
                             "tyloma aplikacjami na raz.\n\rAplikacja 'SOLVANTA' będzie działała "
                             "poprawnie lecz nie będzie się komunikowała z resztą systemu MIRVA"));
    ASSERT_TRUE(waitUntil([&] { return count(slow, QStringLiteral("start")) == 1; }));
}

// Under the tests' longer launch wait a started program that answers only after the second
// is linked without a box.
TEST_F(Launcher, TheLongerLaunchWaitWaitsForAStartedProgram)
{
    QuickFrm& b = bar();
    ib7seam::setDefault(IB7_OK);
    qputenv("SUITE_LAUNCH_WAIT", "60000");
    const QString slow = peer(QStringLiteral("dokument"), "slow");
    // Once the launcher's second has passed on the suite's clock: the program, as soon as it
    // has started, is let go and held until it serves (real time), so that the one answer
    // comes from the tries after the second.
    const std::int64_t start = sysclock::tickMs();
    QTimer go;
    go.setInterval(0);
    QObject::connect(&go, &QTimer::timeout, [&] {
        if (sysclock::tickMs() - start < 1500) return;
        go.stop();
        QElapsedTimer t;
        t.start();
        while (count(slow, QStringLiteral("start")) == 0 && t.elapsed() < 30000) QThread::msleep(10);
        writeFile(prog + QStringLiteral("/dokument.go"), "");
        while (count(slow, QStringLiteral("serving")) == 0 && t.elapsed() < 60000) QThread::msleep(10);
    });
    go.start();
    command(b, QStringLiteral("RUN,DOKUMENT"));
    qunsetenv("SUITE_LAUNCH_WAIT");
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(slow, QStringLiteral("serving")), 1);
    EXPECT_EQ(count(slow, QStringLiteral("execute ACTIVATE")), 0);
}

TEST_F(Launcher, TwoBroadcastsInARowReachEveryLinkedProgram)
{
    sysclock::useRealTime();
    const QString a = peer(QStringLiteral("towary")), c = peer(QStringLiteral("magazyny"));
    ASSERT_TRUE(QProcess::startDetached(prog + QStringLiteral("/towary"), {}));
    ASSERT_TRUE(QProcess::startDetached(prog + QStringLiteral("/magazyny"), {}));
    ASSERT_TRUE(waitUntil([&] { return count(a, "linked") == 1 && count(c, "linked") == 1; }));
    EXPECT_EQ(sh4linkedPrograms(), 2);
    sh4Broadcast();
    sh4Broadcast();
    for (const QString& log : {a, c}) {
        ASSERT_TRUE(waitUntil([&] { return count(log, "hotline THEEND") == 2; })) << log.toStdString();
        // Each broadcast first empties the item, so the same "THEEND" is a change again.
        EXPECT_GE(logLines(log).count(QStringLiteral("hotline ")), 2);
    }
    // Programs that stay: the wait after the announcement ends at its limit.
    sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    const std::int64_t before = sysclock::tickMs();
    sh4WaitForPrograms(0);
    EXPECT_GE(sysclock::tickMs() - before, 30000);
    EXPECT_EQ(sh4linkedPrograms(), 2);
}

// The suite's end: the bar stands while the programs end (one that asks its user something
// then asks beside it) and goes once none of them holds the suite's line.
TEST_F(Launcher, TheBarStandsUntilTheProgramsHaveEnded)
{
    sysclock::useRealTime();
    const QString a = peer(QStringLiteral("rozlicz"));
    ASSERT_TRUE(QProcess::startDetached(prog + QStringLiteral("/rozlicz"), {}));
    ASSERT_TRUE(waitUntil([&] { return count(a, "linked") == 1; }));
    QuickFrm& b = bar();
    ASSERT_TRUE(b.visible());
    // Once the program has heard the end, the bar is looked at, then the program ends.
    int looks = 0;
    bool shownMeanwhile = true;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (count(a, QStringLiteral("hotline THEEND")) == 0) return;
        ++looks;
        shownMeanwhile = shownMeanwhile && b.visible();
        if (looks == 3) writeFile(prog + QStringLiteral("/peers.stop"), "");
    });
    look.start();
    sh4EndSteps();
    look.stop();
    EXPECT_GE(looks, 3);
    EXPECT_TRUE(shownMeanwhile);
    EXPECT_EQ(sh4linkedPrograms(), 0);
    EXPECT_FALSE(b.visible());
}

TEST_F(Launcher, AnnouncedOperationsWaitUntilTheProgramsHaveLeft)
{
    sysclock::useRealTime();
    const QString a = peer(QStringLiteral("rozlicz"), "leave");
    ASSERT_TRUE(QProcess::startDetached(prog + QStringLiteral("/rozlicz"), {}));
    ASSERT_TRUE(waitUntil([&] { return count(a, "linked") == 1; }));
    const QString reindex = prog + QStringLiteral("/reindex");
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), reindex));
    a4setAllRights();
    QuickFrm& b = bar();
    command(b, QStringLiteral("REINDEX"));
    // The rebuild started only after the program had let its link go.
    EXPECT_EQ(sh4linkedPrograms(), 0);
    EXPECT_EQ(count(a, "end"), 1);
    ASSERT_TRUE(waitUntil([&] { return !logLines(reindex + QStringLiteral(".log")).isEmpty(); }));
    EXPECT_EQ(logLines(reindex + QStringLiteral(".log")), QStringList{QStringLiteral("start window=normal")});
}

// The suite manager as a program of its own: the user questions in exact case and the bar
// state, on a screen where seven icons fit on the bar.
TEST_F(Launcher, UserQuestionsAndBarStateAnswerOtherPrograms)
{
    askOff(prog, data);
    a4setFolders(prog, data);
    a4setSettingsFile(iniPath());
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    const QString exe = prog + QStringLiteral("/Solvshell");
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_EXE), exe));
    const QString screen = dir.filePath(QStringLiteral("screen.json"));
    writeFile(screen,
              R"({"screens":[{"name":"s","x":0,"y":0,"width":660,"height":480,"logicalDpi":96,)"
              R"("logicalBaseDpi":96,"dpr":1}]})");
    // This process serves the name itself: the program gets its own socket folder.
    QTemporaryDir other;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), other.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    env.insert(QStringLiteral("SUITE_IB7_SCRIPT"), dir.filePath(QStringLiteral("none.txt")));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(other.path()));
    const QString socket = other.path() + QStringLiteral("/solvanta-dde/solvshell.plugt");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket) || p.state() == QProcess::NotRunning; }));
    dde::ClientLink link;
    link.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
    ASSERT_TRUE(link.setLinkItem(QStringLiteral("TalkMaster")).isOk());
    auto ask = [&](const QString& q) {
        EXPECT_TRUE(link.linkExecute(q).isOk()) << q.toStdString();
        EXPECT_TRUE(link.linkRequest().isOk());
        return link.value();
    };
    ASSERT_TRUE(waitUntil([&] {
        if (link.linkMode() == 0 && !link.setLinkMode(2)) return false;
        return ask(QStringLiteral("USERNAME")) == QLatin1String("ADMIN");
    }));
    EXPECT_EQ(ask(QStringLiteral("USERFULLNAME")), QStringLiteral("ADMIN"));
    EXPECT_EQ(ask(QStringLiteral("USERACCESS")), QString(150, QLatin1Char('1')));
    EXPECT_EQ(ask(QStringLiteral("username")), QString());
    EXPECT_EQ(ask(QStringLiteral("APP_STATE")), QStringLiteral("1110 7"));
    EXPECT_EQ(ask(QStringLiteral("USERNAME")), QStringLiteral("ADMIN"));
    (void)link.setLinkMode(0);
    p.kill();
    p.waitForFinished(30000);
}

TEST_F(Launcher, BarStateFormatsTheFirstIconInTwoPlaces)
{
    sh4.firstIcon = 7;
    evntS[0] = QStringLiteral("APP_STATE");
    EXPECT_EQ(sh4AppState(), 0);
    EXPECT_EQ(evntS[1], QStringLiteral("1110 7"));
    sh4.menuShown = false;
    sh4.iconPanelOpen = true;
    sh4.firstIcon = 11;
    sh4AppState();
    EXPECT_EQ(evntS[1], QStringLiteral("011111"));
    evntS[0] = QStringLiteral("APP_STAT");
    evntS[1] = QStringLiteral("x");
    sh4AppState();
    EXPECT_EQ(evntS[1], QStringLiteral("x"));
}

// The menu as built for the program files present, and the rights of the user.
TEST_F(Launcher, MenusFollowTheFilesAndTheRights)
{
    auto captions = [] {
        QStringList all;
        for (int t = 0; dm7entryAt(kQuickFrmNumber, t, 0); ++t)
            for (int k = 0; const dm7Entry* e = dm7entryAt(kQuickFrmNumber, t, k); ++k) all << e->caption;
        return all;
    };
    sh4.dataSets[2] = QStringLiteral("Drugi,") + prog + QStringLiteral("\\D2");
    sh4.dataSets[5] = QStringLiteral("  Piąty  ,") + prog + QStringLiteral("\\D5,") + prog + QStringLiteral("\\I5");
    userWithRights({1});
    QuickFrm& b = bar();
    const QStringList bare = captions();
    const QStringList expected = {"S&ystem",
                                  "&Zmiana użytkownika",
                                  "-",
                                  "Zmiana &hasła",
                                  "-",
                                  "Drugi",
                                  "Piąty",
                                  "-",
                                  "&Koniec pracy  CTR+X",
                                  "&Aplikacje",
                                  "&Dokumenty",
                                  "-",
                                  "&Towary i usługi",
                                  "&Należności",
                                  "&Płatności",
                                  "&Kontrahenci",
                                  "&Rozliczenia",
                                  "-",
                                  "&Magazyny",
                                  "Ra&baty",
                                  "&Słownik",
                                  "-",
                                  "Ka&lkulator",
                                  "&Specjalne",
                                  "&Ustawienia...",
                                  "A&dministacja...",
                                  "-",
                                  "&Import dokumentów",
                                  "-",
                                  "Dane &firmy",
                                  "-",
                                  "&Archiwizacja danych",
                                  "&Odtworzenie archiwum",
                                  "&Reindeksacja baz danych",
                                  "-",
                                  "Pokazuj &panel ikon",
                                  "    &Pomoc",
                                  "&Spis treści         F1",
                                  "&Indeks pomocy",
                                  "&Co nowego...",
                                  "&Jak korzysyać z pomocy",
                                  "-",
                                  "&o SOLVANTA..."};
    EXPECT_EQ(bare, expected);
    // Right 1 only: the administration entry shown, the entries of all rights hidden.
    auto shown = [&](const char* mark) { return dm7find(b, QString::fromLatin1(mark))->visible(); };
    EXPECT_TRUE(shown("<ADM1>"));
    for (const char* m : {"<ADM2>", "<ADM3>", "<ADM4>"}) EXPECT_FALSE(shown(m)) << m;
    EXPECT_TRUE(dm7find(b, QStringLiteral("<C PANEL>"))->checked());

    // With the outside programs present their entries come in; right 18 shows the export.
    for (const char* f : {"taxbook", "taxwords", "tillwire", "ledgerpost", "checkup"})
        ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), prog + QLatin1Char('/') + QLatin1String(f)));
    userWithRights({18});
    sh4ShowMenus(true);
    const QStringList full = captions();
    for (const char* c :
         {"&Księga P-R", "Słownik księgi PR", "Kasy &fiskalne", "&Eksport do FK", "&Diagnostyka baz danych"})
        EXPECT_TRUE(full.contains(QString::fromUtf8(c))) << c;
    EXPECT_EQ(full.indexOf(QStringLiteral("&Księga P-R")), full.indexOf(QStringLiteral("&Rozliczenia")) + 1);
    EXPECT_FALSE(shown("<ADM1>"));
    EXPECT_TRUE(shown("<EXP>"));
    EXPECT_FALSE(shown("<ADM5>"));
    // All 150 rights: everything shown.
    a4setAllRights();
    sh4GateMenus();
    for (const char* m : {"<ADM1>", "<ADM2>", "<ADM3>", "<ADM4>", "<ADM5>", "<EXP>"}) EXPECT_TRUE(shown(m)) << m;
}

// The gated commands test their rights whatever issues them: the bar's diagnostics button
// and its key too.
TEST_F(Launcher, GatedCommandsAreRefusedWithoutTheirRights)
{
    const QString checkup = prog + QStringLiteral("/checkup");
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), checkup));
    userWithRights({1, 2, 3});
    QuickFrm& b = bar();
    ib7seam::setDefault(IB7_OK);
    fr7click(*b.ToolB[0]); // "CHECKUP"
    for (const char* c : {"SOS", "REINDEX", "DANEFIRMY", "LEDGERPOST"}) command(b, QString::fromLatin1(c));
    ASSERT_EQ(ib7seam::boxes().size(), 5u) << boxTitles().join(QLatin1Char('|')).toStdString();
    for (const ib7seam::Box& box : ib7seam::boxes())
        EXPECT_TRUE(box.title.contains(QStringLiteral("niewystarczające uprawnienia"))) << box.title.toStdString();
    EXPECT_EQ(sh4broadcastCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(checkup + QStringLiteral(".log")));
    // With all rights the diagnostics start (after the announcement).
    ib7seam::clearBoxes();
    a4setAllRights();
    fr7click(*b.ToolB[0]);
    EXPECT_EQ(sh4broadcastCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return !logLines(checkup + QStringLiteral(".log")).isEmpty(); }));
    EXPECT_TRUE(ib7seam::boxes().empty());
}

TEST_F(Launcher, MissingOutsideProgramsGiveTheirMessages)
{
    a4setAllRights();
    QuickFrm& b = bar();
    ib7seam::setDefault(IB7_OK);
    for (const char* c : {"IMPORT", "LEDGERPOST", "REINDEX", "CHECKUP"}) command(b, QString::fromLatin1(c));
    const QString in = QStringLiteral("W katalogu ") + prog + QStringLiteral("\\");
    EXPECT_EQ(boxTitles(),
              (QStringList{in + " brak pliku IMPORT.EXE.", in + " brak pliku LEDGERPOST.EXE.",
                           in + " brak pliku REINDEX.EXE.", in + " brak pliku CHECKUP.EXE."}));
    EXPECT_EQ(ib7seam::boxes()[3].description, QStringLiteral("Diagnostyka baz danych nie jest możliwa."));
    EXPECT_TRUE(ib7seam::boxes()[2].description.startsWith(QStringLiteral("Automatyczna reindeksacja")));
}

TEST_F(Launcher, DataSetSwitchWritesTheFoldersAndAFailedLoginRestoresThem)
{
    // No users in the data sets: the Administrator of the settings file logs in.
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    QDir().mkpath(prog + QStringLiteral("/D3"));
    QDir().mkpath(prog + QStringLiteral("/D4"));
    auto login = [] {
        for (const char* step : {"PassFrm type Input(0) ADMIN", "PassFrm type Input(1) admin1", "PassFrm command =OK"})
            fr7seam::step(QString::fromLatin1(step));
    };
    ini::writeString(prog + QStringLiteral("/D3/Common.ini"), QStringLiteral("Solvanta"),
                     QStringLiteral("TypAplikacji"), QStringLiteral("8"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH3"),
                     QStringLiteral("Trzecie,") + prog + QStringLiteral("\\D3"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH4"),
                     QStringLiteral("Czwarte,") + prog + QStringLiteral("\\D4"));
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH6"), QStringLiteral("Bez folderu"));
    ini4ReadShell();
    a4setAllRights();
    QuickFrm& b = bar();
    ib7seam::setDefault(IB7_OK);

    // Only a data folder: both folders move there.
    login();
    command(b, QStringLiteral("PATHS3"));
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
    const QString text = iniText(iniPath());
    EXPECT_TRUE(text.contains(QStringLiteral("KatalogDanych=") + prog + QStringLiteral("\\D3\\\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("KatalogIndeksów=") + prog + QStringLiteral("\\D3\\\r\n")));
    EXPECT_EQ(ini4.dataFolder, prog + QStringLiteral("\\D3\\"));
    EXPECT_EQ(b.caption(), QStringLiteral("SOLVANTA (dane: Trzecie)"));
    EXPECT_EQ(ini4.typAplikacji, 8);
    EXPECT_EQ(sh4broadcastCount(), 2);
    EXPECT_EQ(boxTitles(),
              QStringList{QStringLiteral("Zmienione zostały ścieżki dostępu do danych SOLVANTA. Nowe dane "
                                         "będą dostępne w aplikacjach od momentu ich ponownego "
                                         "uruchomienia.")});

    // A refused login keeps the folders and the caption as they were, and gives the user
    // logged in before it back with his rights and his menus.
    const QByteArray before = bytesOf(iniPath());
    fr7seam::step(QStringLiteral("PassFrm command =ANULUJ"));
    command(b, QStringLiteral("PATHS4"));
    EXPECT_EQ(fr7seam::shown().size(), 2u);
    EXPECT_EQ(bytesOf(iniPath()), before);
    EXPECT_EQ(ini4.dataFolder, prog + QStringLiteral("\\D3\\"));
    EXPECT_EQ(b.caption(), QStringLiteral("SOLVANTA (dane: Trzecie)"));
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
    EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
    EXPECT_TRUE(dm7find(b, QStringLiteral("<ADM1>"))->visible());

    // A data set with a name but no folder: a login, nothing written.
    login();
    command(b, QStringLiteral("PATHS6"));
    EXPECT_EQ(fr7seam::shown().size(), 3u);
    EXPECT_EQ(bytesOf(iniPath()), before);
    EXPECT_EQ(b.caption(), QStringLiteral("SOLVANTA (dane: Bez folderu)"));
}

TEST_F(Launcher, PanelLayoutsAndTheirScreenshots)
{
    a4setAllRights();
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), prog + QStringLiteral("/taxbook")));
    QuickFrm& b = bar();
    forms::testing::saveScreenshot(b, QStringLiteral("solvshell_bar_full"));
    // Ten icons on a screen of 800 pixels: the last one waits in the panel.
    EXPECT_EQ(sh4.firstIcon, 9);
    EXPECT_EQ(sh4.iconCount, 10);
    command(b, QStringLiteral("MORE"));
    ASSERT_TRUE(sh4.iconPanelOpen && moreFrmExists());
    EXPECT_EQ(moreFrm().controlArray(QStringLiteral("FastIcon")).size(), 1u);
    EXPECT_EQ(moreFrm().FastIcon0->tag(), QString::fromLatin1(kSh4IconTags[9]));
    command(moreFrm(), QStringLiteral("MOREESC")); // nothing
    EXPECT_TRUE(sh4.iconPanelOpen);
    command(b, QStringLiteral("MORE")); // closes it
    EXPECT_FALSE(sh4.iconPanelOpen);

    // Compact: the bar as wide as its buttons, every icon in the panel, kept on the screen.
    command(b, QStringLiteral("ICONS"));
    EXPECT_FALSE(sh4.fullWidth);
    EXPECT_FALSE(b.Panel[1]->visible());
    EXPECT_EQ(ut7tagSection(b.ToolB[5]->tag(), QStringLiteral("M")), QStringLiteral("6,0"));
    const int p = forms::Screen::twipsPerPixelY();
    EXPECT_EQ(b.scaleWidth(), b.ExitB->width() + 2 * b.ToolB[4]->width() + 2 * b.ToolB[0]->width() + 12 * p);
    forms::testing::saveScreenshot(b, QStringLiteral("solvshell_bar_compact"));
    fr7click(*b.ToolB[2]); // "MORE"
    ASSERT_TRUE(moreFrmExists());
    MoreFrm& panel = moreFrm();
    EXPECT_EQ(panel.controlArray(QStringLiteral("FastIcon")).size(), 10u);
    EXPECT_LE(panel.top() + panel.height(), forms::Screen::height());
    EXPECT_GE(panel.left(), 0);
    forms::testing::saveScreenshot(panel, QStringLiteral("solvshell_icon_panel"));
    // "RUN" from the panel closes it.
    ib7seam::setDefault(IB7_OK);
    fr7click(*panel.FastIcon0);
    EXPECT_FALSE(moreFrmExists());
    EXPECT_FALSE(sh4.iconPanelOpen);
    EXPECT_TRUE(boxTitles().value(0).startsWith(QStringLiteral("'DOKUMENT' - problem z odnalezieniem pliku.")));
    command(b, QStringLiteral("ICONS"));
    EXPECT_TRUE(sh4.fullWidth);
    EXPECT_EQ(b.width(), forms::Screen::width());

    // Icons hidden: the caption and the menu in a bar 5200 twips wide; the mark follows.
    command(b, QStringLiteral("PANEL"));
    EXPECT_FALSE(sh4.iconsShown);
    EXPECT_FALSE(b.Panel[0]->visible());
    EXPECT_NEAR(b.width(), 5200, 15); // whole pixels
    EXPECT_EQ(b.scaleHeight(), 0);
    EXPECT_FALSE(dm7find(b, QStringLiteral("<C PANEL>"))->checked());
    forms::testing::saveScreenshot(b, QStringLiteral("solvshell_bar_hidden"));
    command(b, QStringLiteral("PANEL"));
    EXPECT_TRUE(sh4.iconsShown);
    EXPECT_EQ(b.width(), forms::Screen::width());

    // "MENU" takes the menus away (and the icons on) and brings them back.
    command(b, QStringLiteral("MENU"));
    EXPECT_FALSE(sh4.menuShown);
    EXPECT_EQ(dm7find(b, QStringLiteral("<C LOGIN>")), nullptr);
    command(b, QStringLiteral("MENU"));
    EXPECT_TRUE(sh4.menuShown);
    EXPECT_NE(dm7find(b, QStringLiteral("<C LOGIN>")), nullptr);
}

TEST_F(Launcher, NineIconsWithoutTheLedgerAndKeyEightUnbound)
{
    QuickFrm& b = bar();
    EXPECT_EQ(sh4.iconCount, 9);
    QStringList tags;
    for (forms::Control* c : b.controlArray(QStringLiteral("FastIcon"))) tags << c->tag();
    EXPECT_EQ(tags.size(), 9);
    for (const QString& t : tags) EXPECT_FALSE(t.contains(QStringLiteral("<K 8>"))) << t.toStdString();
    // All nine fit on the bar: "MORE" in the full layout opens no panel, and says why.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    command(b, QStringLiteral("MORE"));
    EXPECT_FALSE(moreFrmExists());
    EXPECT_EQ(boxTitles(),
              QStringList{QStringLiteral(
                  "Ikony wszystkich programów mieszczą się na pasku: panel ikon nie ma nic do pokazania.")});
}

TEST_F(Launcher, AboutBoxNamesTheProfile)
{
    struct Case {
        int typ;
        QString text;
    };
    const QString supplier = QString::fromUtf8(kSh4SupplierText);
    const QString nl = QStringLiteral("\r\n");
    for (const Case& c :
         {Case{0, nl + nl + supplier},
          Case{9,
               "(dla branży księgarskiej)" + nl + "(dla sprzedawców detalicznych)" + nl + nl + nl + nl + supplier}}) {
        ini4.typAplikacji = std::int16_t(c.typ);
        bool seen = false;
        fr7seam::onShown([&](forms::Form& f) {
            auto& box = static_cast<ft7boxFrm&>(f);
            EXPECT_EQ(box.lTitle->caption(), QStringLiteral("SOLVANTA"));
            EXPECT_EQ(box.tText->text(), c.text);
            EXPECT_NEAR(box.width(), 4800, 15); // whole pixels
            EXPECT_NEAR(box.height(), 5000, 15);
            if (c.typ == 9) forms::testing::saveScreenshot(box, QStringLiteral("solvshell_about"));
            seen = true;
            box.hide();
        });
        sh4Command(nullptr, 0, QStringLiteral("ABOUT"));
        EXPECT_TRUE(seen);
    }
}

TEST_F(Launcher, NewLoginHelpAndTheEnd)
{
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    userWithRights({});
    QuickFrm& b = bar();
    EXPECT_FALSE(dm7find(b, QStringLiteral("<ADM1>"))->visible());
    // A new login: the programs told to end, the new user's menus, the report manager armed.
    for (const char* step : {"PassFrm type Input(0) ADMIN", "PassFrm type Input(1) admin1", "PassFrm command =OK"})
        fr7seam::step(QString::fromLatin1(step));
    command(b, QStringLiteral("LOGIN"));
    EXPECT_EQ(sh4broadcastCount(), 1);
    EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
    EXPECT_TRUE(dm7find(b, QStringLiteral("<ADM1>"))->visible());
    EXPECT_FALSE(abLogoShown());
    EXPECT_EQ(tim7pendingCount(), 1);
    EXPECT_EQ(tim7pendingText(0), QStringLiteral("LOAD_RDESK"));
    EXPECT_EQ(ends, 0);

    // Help: the pages of the help folder; without the folder a beep and a box naming it.
    QStringList opened;
    sh4helpOpener = [&opened](const QString& page) { opened << page; };
    const QString help = prog + QStringLiteral("/Podrecznik");
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_OK);
    command(b, QStringLiteral("HELP_SPIS"));
    EXPECT_EQ(boxTitles(),
              QStringList{QStringLiteral("Nie można otworzyć podręcznika użytkownika: w katalogu ") + help
                          + QStringLiteral(" brak pliku index.html.")});
    QDir().mkpath(help);
    writeFile(help + QStringLiteral("/index.html"), "<html></html>");
    writeFile(help + QStringLiteral("/nowosci.html"), "<html></html>");
    fr7click(*b.ToolB[4]); // "HELP_SPIS"
    command(b, QStringLiteral("HELP_NEW"));
    command(b, QStringLiteral("HELP_INDEKS"));
    EXPECT_EQ(opened, (QStringList{help + "/index.html", help + "/nowosci.html", help + "/index.html"}));

    // A refused new login ends the suite; so does "KONIEC".
    fr7seam::step(QStringLiteral("PassFrm command =ANULUJ"));
    command(b, QStringLiteral("LOGIN"));
    EXPECT_EQ(ends, 1);
    // (The end runs once in a program: registered again to see the exit button's.)
    resetProgramForTests();
    sh4Install([this] { ++ends; });
    fr7click(*b.ExitB); // "KONIEC"
    EXPECT_EQ(ends, 2);
}

// A change of user, and a switch of data set with its login, log the next user in only
// once the previous user's programs have ended. A program that ends on the announcement
// gives the login at once; one still running past the wait's limit gives a box naming it
// that asks whether to wait on: "Tak" waits again and the login comes once it has ended,
// "Nie" gives the change up and the user logged in stays, with his rights and his menus,
// the program still running; a switch given up keeps the data folder and the caption too.
TEST_F(Launcher, ChangeOfUserWaitsOnForTheProgramsOfThePreviousUser)
{
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    const QString d3 = prog + QStringLiteral("/D3");
    QDir().mkpath(d3);
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH3"),
                     QStringLiteral("Trzecie,") + prog + QStringLiteral("\\D3"));
    ini4ReadShell();
    userWithRights({});
    QuickFrm& b = bar();
    const QString paths = QStringLiteral("Zmienione zostały ścieżki dostępu do danych SOLVANTA. Nowe dane będą "
                                         "dostępne w aplikacjach od momentu ich ponownego uruchomienia.");
    struct Case {
        const char* command; // "LOGIN", a switch of data set, or "OPTIONS": the options' data folder
        const char* program;
        const char* mode; // "leave": it ends on the announcement
        ib7Answer answer; // to the box; 0: no box
        const char* box;
    };
    for (const Case& c :
         {Case{"LOGIN", "towary", "leave", 0, nullptr},
          Case{"LOGIN", "rozlicz", nullptr, IB7_YES, "Nie zakończył jeszcze pracy program: Rozliczenia. Czekać dalej?"},
          Case{"LOGIN", "kasa", nullptr, IB7_NO, "Nie zakończył jeszcze pracy program: Płatności. Czekać dalej?"},
          Case{"OPTIONS", "magazyny", nullptr, IB7_NO, "Nie zakończył jeszcze pracy program: Magazyny. Czekać dalej?"},
          Case{"OPTIONS", "rabaty", nullptr, IB7_YES, "Nie zakończył jeszcze pracy program: Rabaty. Czekać dalej?"},
          Case{"PATHS3", "osoby", nullptr, IB7_NO, "Nie zakończył jeszcze pracy program: Kontrahenci. Czekać dalej?"},
          Case{"PATHS3", "duesbook", nullptr, IB7_YES,
               "Nie zakończył jeszcze pracy program: Należności. Czekać dalej?"}}) {
        SCOPED_TRACE(c.program);
        const bool switching = QLatin1String(c.command) != QLatin1String("LOGIN");
        const bool options = QLatin1String(c.command) == QLatin1String("OPTIONS");
        // The options' folders are for a user with every right.
        userWithRights({});
        if (options) a4User.USERACCESS = QString(150, QLatin1Char('1'));
        sh4GateMenus();
        ib7seam::clearBoxes();
        fr7seam::enable();
        const QString name = QString::fromLatin1(c.program);
        const QString exe = prog + QLatin1Char('/') + name;
        const QString log = peer(name, c.mode);
        ASSERT_TRUE(QProcess::startDetached(exe, {}));
        ASSERT_TRUE(waitUntil([&] { return count(log, "linked") == 1 && sh4linkedPrograms() == 1; }));
        const int broadcasts = sh4broadcastCount();
        const QString caption = b.caption(), folder = ini4.dataFolder, users = a4userFilePath();
        const QByteArray settings = bytesOf(iniPath());
        const QString storedData
            = ini::readString(iniPath(), QStringLiteral("Solvanta"), QStringLiteral("KatalogDanych"));
        // The program that ends on the announcement has ended before the suite's clock has
        // moved on: the announcement made, the clock stands until its link is gone.
        QTimer hold;
        hold.setInterval(0);
        QObject::connect(&hold, &QTimer::timeout, [&] {
            if (sh4broadcastCount() == broadcasts) return;
            hold.stop();
            EXPECT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        });
        if (c.answer == 0) hold.start();
        // "Tak": the program ends while the box is up.
        ib7seam::onShown([&](InfoBoxFrm&) {
            if (c.answer != IB7_YES || sh4linkedPrograms() == 0) return;
            QFile::remove(exe);
            EXPECT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        });
        if (c.answer) ib7seam::answer(c.answer);
        int linkedAtLogin = -1;
        fr7seam::onShown([&](forms::Form& f) {
            if (dynamic_cast<PassFrm*>(&f)) linkedAtLogin = sh4linkedPrograms();
        });
        const bool loggedIn = c.answer != IB7_NO;
        if (loggedIn) {
            for (const char* step :
                 {"PassFrm type Input(0) ADMIN", "PassFrm type Input(1) admin1", "PassFrm command =OK"})
                fr7seam::step(QString::fromLatin1(step));
            // The switch's new folders are told in a box of their own.
            if (switching && !options) ib7seam::answer(IB7_OK);
        }
        if (options && !loggedIn) ib7seam::answer(IB7_OK);
        const std::int64_t start = sysclock::tickMs();
        if (options) {
            optFrmShow();
            OptFrm& f = optFrm();
            f.Input[1]->setText(prog + QStringLiteral("\\D3\\"));
            f.Input[2]->setText(prog + QStringLiteral("\\D3\\"));
            fr7click(*f.msgFBut[0]); // "=OK"
        } else {
            command(b, QString::fromLatin1(c.command));
        }
        hold.stop();
        ib7seam::onShown(nullptr);
        fr7seam::onShown(nullptr);
        const bool pathsTold = switching && loggedIn && !options;
        EXPECT_EQ(sh4broadcastCount(), broadcasts + (pathsTold ? 2 : 1));
        QStringList boxes;
        if (c.box) boxes << QString::fromUtf8(c.box);
        if (pathsTold) boxes << paths;
        if (options && !loggedIn)
            boxes << QStringLiteral("Zostały przywrócone poprzednie ustawienia scieżek do danych i indeksów.");
        EXPECT_EQ(boxTitles(), boxes);
        if (c.answer) {
            EXPECT_GE(sysclock::tickMs() - start, 30000);
            ASSERT_GE(ib7seam::boxes().size(), 1u);
            EXPECT_EQ(ib7seam::boxes()[0].buttons.size(), 2u);
        }
        EXPECT_EQ(fr7seam::pendingSteps(), 0);
        EXPECT_EQ(ends, 0);
        if (loggedIn) {
            EXPECT_EQ(linkedAtLogin, 0);
            EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
            EXPECT_TRUE(dm7find(b, QStringLiteral("<ADM1>"))->visible());
            if (switching) {
                EXPECT_EQ(ini4.dataFolder, prog + QStringLiteral("\\D3\\"));
                EXPECT_EQ(b.caption(), QStringLiteral("SOLVANTA (dane: Trzecie)"));
                EXPECT_TRUE(iniText(iniPath()).contains(QStringLiteral("KatalogDanych=") + prog
                                                        + QStringLiteral("\\D3\\\r\n")));
            }
        } else {
            EXPECT_EQ(linkedAtLogin, -1);
            EXPECT_EQ(a4User.USERNAME, QStringLiteral("KOWALSKI"));
            EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char(options ? '1' : '0')));
            EXPECT_EQ(dm7find(b, QStringLiteral("<ADM1>"))->visible(), options);
            EXPECT_EQ(ini4.dataFolder, folder);
            EXPECT_EQ(a4userFilePath(), users);
            EXPECT_EQ(b.caption(), caption);
            // The options' OK writes its other settings, not the folders.
            if (options)
                EXPECT_EQ(ini::readString(iniPath(), QStringLiteral("Solvanta"), QStringLiteral("KatalogDanych")),
                          storedData);
            else
                EXPECT_EQ(bytesOf(iniPath()), settings);
            EXPECT_EQ(sh4linkedPrograms(), 1);
            EXPECT_EQ(count(log, "end"), 0);
            QFile::remove(exe);
            ASSERT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        }
    }
}

// The suite's end waits for the programs as long as the user will: a program still running
// past the wait's limit (asking its user something at its end) gives the box naming it, and
// the bar stands meanwhile. "Tak" waits again and the bar goes once the program has ended;
// "Nie" ends the suite manager with the program still running.
TEST_F(Launcher, TheSuitesEndWaitsOnForTheProgramsWhileTheUserWill)
{
    a4setAllRights();
    QuickFrm& b = bar();
    struct Case {
        const char* program;
        ib7Answer answer;
        const char* box;
    };
    for (const Case& c : {Case{"rozlicz", IB7_YES, "Nie zakończył jeszcze pracy program: Rozliczenia. Czekać dalej?"},
                          Case{"kasa", IB7_NO, "Nie zakończył jeszcze pracy program: Płatności. Czekać dalej?"}}) {
        SCOPED_TRACE(c.program);
        b.show();
        ib7seam::clearBoxes();
        const QString name = QString::fromLatin1(c.program);
        const QString exe = prog + QLatin1Char('/') + name;
        const QString log = peer(name);
        ASSERT_TRUE(QProcess::startDetached(exe, {}));
        ASSERT_TRUE(waitUntil([&] { return count(log, "linked") == 1 && sh4linkedPrograms() == 1; }));
        const int broadcasts = sh4broadcastCount();
        // The bar stands at every box; "Tak" waits again, past another limit, and the
        // program ends while the second box is up.
        int shown = 0, shownAtBox = 0;
        ib7seam::onShown([&](InfoBoxFrm&) {
            ++shown;
            if (b.visible()) ++shownAtBox;
            if (c.answer != IB7_YES || shown < 2) return;
            QFile::remove(exe);
            EXPECT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        });
        ib7seam::answer(c.answer);
        if (c.answer == IB7_YES) ib7seam::answer(IB7_YES);
        // "Koniec" on the bar, the end running its steps (once in a program: registered
        // again for each case).
        resetProgramForTests();
        ends = 0;
        sh4Install([this] {
            ++ends;
            sh4EndSteps();
        });
        const std::int64_t start = sysclock::tickMs();
        fr7click(*b.ExitB);
        ib7seam::onShown(nullptr);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(sh4broadcastCount(), broadcasts + 1);
        const QStringList boxes = boxTitles();
        const qsizetype expected = c.answer == IB7_YES ? 2 : 1;
        EXPECT_EQ(boxes, QStringList(expected, QString::fromUtf8(c.box)));
        EXPECT_EQ(shownAtBox, expected);
        EXPECT_GE(sysclock::tickMs() - start, 30000 * expected);
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_TRUE(ib7seam::boxes()[0].description.endsWith(
            QStringLiteral("'Nie' - SOLVANTA zakończy pracę bez czekania na programy.")));
        EXPECT_FALSE(b.visible());
        if (c.answer == IB7_YES) {
            EXPECT_EQ(sh4linkedPrograms(), 0);
        } else {
            EXPECT_EQ(sh4linkedPrograms(), 1);
            EXPECT_EQ(count(log, "end"), 0);
            QFile::remove(exe);
            ASSERT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        }
    }
}

// A program whose user cancels its end (he goes on editing a row, keeps a settlement) tells
// the suite manager so: on every road that announces the end, the user is told which
// program kept it, and what was asked for does not happen: the suite goes on ("Koniec"),
// the user logged in stays (a change of user), the data files are left alone (a rebuild
// asked from the menu, the diagnostics), the timed rebuild is put off to its next time.
TEST_F(Launcher, AProgramItsUserKeptStopsEveryRoadThatAnnouncesTheEnd)
{
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    const QString reindex = prog + QStringLiteral("/reindex");
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), reindex));
    const QString checkup = prog + QStringLiteral("/checkup");
    ASSERT_TRUE(placeProgram(QStringLiteral(SOLVSHELL_STUB), checkup));
    QuickFrm& b = bar();
    const QString kept = QStringLiteral("Program Rozliczenia nie zakończył pracy: jego zamknięcie zostało anulowane.");
    resetProgramForTests();
    ends = 0;
    // The end as the program's own: steps refused, the program goes on.
    sh4Install([this] {
        ++ends;
        if (!sh4EndSteps()) appEndGoesOn();
    });
    for (const char* road : {"KONIEC", "LOGIN", "REINDEX", "CHECKUP", "REINDEX_TIME"}) {
        SCOPED_TRACE(road);
        a4User.USERNAME = QStringLiteral("ADMIN");
        a4setAllRights();
        sh4GateMenus();
        b.show();
        ib7seam::clearBoxes();
        fr7seam::enable();
        sh4.reindexDone = false;
        const QString exe = prog + QStringLiteral("/rozlicz");
        const QString log = peer(QStringLiteral("rozlicz"), "keep");
        QFile::remove(log); // the previous road's
        ASSERT_TRUE(QProcess::startDetached(exe, {}));
        ASSERT_TRUE(waitUntil([&] { return count(log, "linked") == 1 && sh4linkedPrograms() == 1; }));
        const QString r = QString::fromLatin1(road);
        if (r != QLatin1String("REINDEX_TIME")) ib7seam::answer(IB7_OK);
        const int endsBefore = ends;
        const std::int64_t start = sysclock::tickMs();
        if (r == QLatin1String("KONIEC")) {
            fr7click(*b.ExitB);
        } else if (r == QLatin1String("REINDEX_TIME")) {
            sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(6, 5)));
            sh4TimedAction(QStringLiteral("REINDEX_TIME,6,5"));
        } else {
            command(b, r);
        }
        EXPECT_GE(count(log, "kept"), 1); // (once more as it linked, the line holding "THEEND")
        // Told at once, without the wait's 30 s and its question; by the timed rebuild, nobody
        // being there to answer, nothing at all.
        EXPECT_LT(sysclock::tickMs() - start, 30000);
        EXPECT_EQ(boxTitles(), r == QLatin1String("REINDEX_TIME") ? QStringList() : QStringList{kept});
        EXPECT_TRUE(b.visible());
        EXPECT_FALSE(appEndCalled());
        EXPECT_EQ(ends, endsBefore + (r == QLatin1String("KONIEC") ? 1 : 0));
        EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
        EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
        EXPECT_EQ(fr7seam::shown().size(), 0u); // no login window
        EXPECT_TRUE(logLines(reindex + QStringLiteral(".log")).isEmpty());
        EXPECT_TRUE(logLines(checkup + QStringLiteral(".log")).isEmpty());
        if (r == QLatin1String("REINDEX_TIME")) EXPECT_TRUE(sh4.reindexDone); // its next time: tomorrow
        EXPECT_EQ(sh4linkedPrograms(), 1);
        QFile::remove(exe);
        ASSERT_TRUE(waitUntil([] { return sh4linkedPrograms() == 0; }));
        EXPECT_EQ(ib7seam::pendingAnswers(), 0);
    }
}

class Options : public Launcher {
protected:
    OptFrm& open()
    {
        optFrmShow();
        return optFrm();
    }
    void ok(OptFrm& f) { fr7click(*f.msgFBut[0]); }
    QString suiteKey(const char* key) const
    {
        return ini::readString(iniPath(), QStringLiteral("Solvanta"), QString::fromUtf8(key));
    }
    // The chooser's answer: a folder (or file in it) confirmed, or cancelled when empty.
    void choose(const QString& folder, const QString& file = QString())
    {
        fr7seam::onShown([folder, file](forms::Form& form) {
            auto& chooser = static_cast<FileForm&>(form);
            if (folder.isEmpty()) {
                chooser.Key[1]->onClick();
                return;
            }
            chooser.DirName->setCaption(folder);
            chooser.FileName->setText(file);
            chooser.Key[0]->onClick();
        });
    }
};

TEST_F(Options, StoredAsTheRulesSay)
{
    a4setAllRights();
    bar();
    struct Case {
        const char* time;
        const char* storedTime;
        const char* help;
        const char* storedHelp;
        const char* date;
        const char* storedDate; // "" not stored (the key stays as it was)
    };
    for (const Case& c :
         {Case{"7:75", "", "5", "500", "01.02.99", "19990201"},
          Case{"07:30", "07:30", "99", "5000", "01.02.1999", "19990201"},
          Case{" 23 ", "23", "0", "0", "15.06.26", "20260615"}, Case{"x7", "", "-3", "0", "31.02.99", "20260615"},
          Case{"24", "", "50", "5000", "01.01.94", "20260615"}}) {
        SCOPED_TRACE(c.time);
        OptFrm& f = open();
        f.Input[12]->setText(QString::fromLatin1(c.time));
        f.HelpTime->setText(QString::fromLatin1(c.help));
        f.Input[7]->setText(QString::fromLatin1(c.date));
        ok(f);
        EXPECT_FALSE(optFrmExists());
        EXPECT_EQ(ini::readString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("CzasIndeksów")),
                  QString::fromLatin1(c.storedTime));
        EXPECT_EQ(ini::readString(iniPath(), QStringLiteral("MIRVA"), QStringLiteral("FLHActive")),
                  QString::fromLatin1(c.storedHelp));
        // The bar's own balloons take the new delay at once.
        EXPECT_EQ(QString::number(fh7balloonDelay()), QString::fromLatin1(c.storedHelp));
        EXPECT_EQ(suiteKey("SysStart"), QString::fromLatin1(c.storedDate));
        EXPECT_EQ(sh4.reindexTime, QString::fromLatin1(c.storedTime));
    }
    // The window shows the stored values again; the rebuild is armed for a valid time.
    OptFrm& f = open();
    EXPECT_EQ(f.Input[7]->text(), QStringLiteral("15.06.2026"));
    EXPECT_EQ(f.HelpTime->text(), QStringLiteral("50"));
    f.Input[12]->setText(QStringLiteral("6:05"));
    f.RdeskRun->setText(QStringLiteral("75"));
    f.SpecOpt[1]->setValue(1);
    f.SpecOpt[2]->setValue(1);
    f.VerOpt[1]->setValue(true);
    ok(f);
    EXPECT_EQ(sh4.reportDelay, 60);
    EXPECT_TRUE(sh4.alwaysOnTop);
    EXPECT_TRUE(quickFrm().topmost());
    EXPECT_EQ(autostart::program(QString::fromLatin1(kSh4AutostartName)), prog + QStringLiteral("/Solvshell"));
    EXPECT_TRUE(iniText(data + QStringLiteral("/Common.ini")).contains(QStringLiteral("TypAplikacji= 8\r\n")));
    QStringList pending;
    for (int i = 0; i < tim7pendingCount(); ++i) pending << tim7pendingText(i);
    EXPECT_TRUE(pending.contains(QStringLiteral("REINDEX_TIME,6,5")));
    OptFrm& again = open();
    EXPECT_EQ(again.SpecOpt[2]->value(), 1);
    EXPECT_TRUE(again.VerOpt[1]->value());
    again.SpecOpt[2]->setValue(0);
    again.HelpTime->setText(QStringLiteral("0"));
    ok(again);
    EXPECT_FALSE(autostart::exists(QString::fromLatin1(kSh4AutostartName)));
    // Balloons switched off: the window shows the 0 it stored.
    OptFrm& off = open();
    EXPECT_EQ(off.HelpTime->text(), QStringLiteral("0"));
    ok(off);
}

TEST_F(Options, TabsFollowTheRightsAndTheirScreenshots)
{
    userWithRights({1});
    bar();
    OptFrm& f = open();
    EXPECT_EQ(f.Panel0->tab(), 0);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(f.Panel0->tabEnabled(i)) << i;
    fr7click(*f.msgFBut[1]); // "=ANULUJ"
    EXPECT_FALSE(optFrmExists());

    a4setAllRights();
    OptFrm& all = open();
    // The presets of an empty archive and restore command, written and offered.
    const QString d = data;
    EXPECT_EQ(suiteKey("Arch1"), QStringLiteral("cp -a \"") + d + QStringLiteral("/.\" <PATH>"));
    EXPECT_EQ(suiteKey("DArch1"), QStringLiteral("cp -a <PATH>/. \"") + d + QStringLiteral("\""));
    EXPECT_EQ(all.Archive[0]->listCount(), 2);
    EXPECT_EQ(all.Archive[0]->text(), suiteKey("Arch1"));
    EXPECT_EQ(all.Input[1]->text(), ini4.dataFolder);
    EXPECT_EQ(all.Input[7]->text(), QStringLiteral("02.03.26")); // no start date yet: today
    const char* names[4] = {"solvshell_options_start", "solvshell_options_version", "solvshell_options_folders",
                            "solvshell_options_other"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(all.Panel0->setTab(i));
        forms::testing::saveScreenshot(all, QString::fromLatin1(names[i]));
    }
}

TEST_F(Options, PlaceholdersExpandOnceAndACancelledChoiceEndsTheCommand)
{
    sysclock::setNow(QDateTime(QDate(2024, 5, 7), QTime(10, 0)));
    EXPECT_EQ(sh4ExpandCommand(QStringLiteral("kopia_<day>_<DAY>.<Ext1>")), QStringLiteral("kopia_07_<DAY>.405"));
    choose(QString());
    EXPECT_EQ(sh4ExpandCommand(QStringLiteral("cp -a x <PATH>")), QStringLiteral("!"));
    // A folder chosen and then cancelled gives nothing.
    const QString target = dir.filePath(QStringLiteral("kopia; z \"cudzysłowem\""));
    QDir().mkpath(target);
    choose(target);
    EXPECT_EQ(sh4ExpandCommand(QStringLiteral("<path>")), target);
    choose(QString());
    EXPECT_EQ(sh4ExpandCommand(QStringLiteral("<path>")), QStringLiteral("!"));
    // Arguments: blanks and quotes split, a placeholder expands inside its own argument.
    choose(target + QStringLiteral("/"), QStringLiteral("arch.tar"));
    EXPECT_EQ(sh4CommandArguments(QStringLiteral("tar  -cf <FILE> -C \"/a b/c\" x<DAY>")),
              (QStringList{"tar", "-cf", target + QStringLiteral("/arch.tar"), "-C", "/a b/c", "x07"}));
    EXPECT_EQ(sh4SplitCommand(QStringLiteral("a \"\" b\"c d\"e")), (QStringList{"a", "", "bc de"}));
}

TEST_F(Options, ArchivePresetCopiesTheDataIntoTheChosenFolder)
{
    writeFile(data + QStringLiteral("/TOWARY.DBF"), "towary");
    writeFile(data + QStringLiteral("/TOWARY.CDX"), "indeks");
    a4setAllRights();
    QuickFrm& b = bar();
    OptFrm& f = open();
    ok(f); // the presets become the commands
    const QString target = dir.filePath(QStringLiteral("kopia danych"));
    QDir().mkpath(target);
    choose(target);
    ib7seam::answer(IB7_YES);
    fr7click(*b.ToolB[1]); // "BACKUP"
    EXPECT_EQ(sh4broadcastCount(), 1);
    ASSERT_EQ(ib7seam::boxes().size(), 1u);
    const ib7seam::Box& box = ib7seam::boxes()[0];
    EXPECT_EQ(box.title, QStringLiteral("ARCHIWIZACJA DANYCH\n\rPamiętaj!\n\rDane mogą ulec uszkodzeniu!"));
    EXPECT_TRUE(box.description.endsWith(QStringLiteral("\n\r\n\rARCHIWIZUJEMY ?") + QString(50, QLatin1Char(' '))));
    ASSERT_TRUE(waitUntil([&] { return bytesOf(target + QStringLiteral("/TOWARY.CDX")) == "indeks"; }));
    EXPECT_EQ(bytesOf(target + QStringLiteral("/TOWARY.DBF")), "towary");

    // Restore: the index files go before the command runs, even when it fails.
    ini4.restoreCommand = QStringLiteral("nie-ma-takiej-komendy <DAY>");
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_YES);
    command(b, QStringLiteral("SOS"));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/TOWARY.CDX")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/TOWARY.DBF")));
    ASSERT_EQ(ib7seam::boxes().size(), 2u);
    EXPECT_EQ(ib7seam::boxes()[1].title, QStringLiteral("PROSZĘ CZEKAĆ"));
    // An answer other than Yes ends it at once; without a command, its box.
    ib7seam::clearBoxes();
    ib7seam::answer(IB7_NO);
    sh4Archive();
    ini4.archiveCommand = QStringLiteral("?");
    ib7seam::answer(IB7_YES);
    ib7seam::answer(IB7_OK);
    sh4Archive();
    ASSERT_EQ(ib7seam::boxes().size(), 3u);
    EXPECT_EQ(ib7seam::boxes()[2].title, QStringLiteral("BRAK INFORMACJI O SPOSOBIE ARCHIWIZOWANIA DANYCH"));
    EXPECT_TRUE(ib7seam::boxes()[2].description.endsWith(QStringLiteral("a:\\") + QString(150, QLatin1Char(' '))));
}

TEST_F(Options, ChangedDataFolderLogsInAgainOrComesBack)
{
    a4AdminId = QStringLiteral("ADMIN");
    a4AdminPassword = a4HashPassword(QStringLiteral("admin1"));
    ASSERT_EQ(a4WriteSysFile(false), 0);
    a4User.USERNAME = a4User.USERFULLNAME = QStringLiteral("ADMIN");
    a4setAllRights();
    QuickFrm& b = bar();
    const QString other = prog + QStringLiteral("\\INNE\\");
    // Refused: the folders as they were, with the message.
    const QString stored = suiteKey("KatalogDanych");
    OptFrm& f = open();
    f.Input[1]->setText(other);
    fr7seam::step(QStringLiteral("PassFrm command =ANULUJ"));
    ib7seam::setDefault(IB7_OK);
    ok(f);
    EXPECT_EQ(boxTitles(),
              QStringList{QStringLiteral("Zostały przywrócone poprzednie ustawienia scieżek do danych i indeksów.")});
    EXPECT_EQ(ini4.dataFolder, prog + QStringLiteral("\\DANE\\"));
    EXPECT_EQ(suiteKey("KatalogDanych"), stored);
    EXPECT_EQ(ends, 0);
    // The user logged in before it is back, with his rights.
    EXPECT_EQ(a4User.USERNAME, QStringLiteral("ADMIN"));
    EXPECT_EQ(a4User.USERACCESS, QString(150, QLatin1Char('1')));
    // Logged in: both folders written, the caption names the data set.
    ini::writeString(iniPath(), QStringLiteral("SOLVANTA"), QStringLiteral("PATH2"),
                     QStringLiteral("Inne dane,") + prog + QStringLiteral("\\INNE"));
    sh4ReadSettings();
    OptFrm& g = open();
    g.Input[1]->setText(other);
    g.Input[2]->setText(other);
    for (const char* step : {"PassFrm type Input(0) ADMIN", "PassFrm type Input(1) admin1", "PassFrm command =OK"})
        fr7seam::step(QString::fromLatin1(step));
    ok(g);
    EXPECT_EQ(suiteKey("KatalogDanych"), other);
    EXPECT_EQ(suiteKey("KatalogIndeksów"), other);
    EXPECT_TRUE(QFileInfo(prog + QStringLiteral("/INNE")).isDir());
    EXPECT_EQ(b.caption(), QStringLiteral("SOLVANTA (dane: Inne dane)"));
    EXPECT_EQ(sh4broadcastCount(), 2);
}

TEST_F(Options, FileChooserScreenshot)
{
    const QString folder = dir.filePath(QStringLiteral("archiwa"));
    QDir().mkpath(folder + QStringLiteral("/2024"));
    writeFile(folder + QStringLiteral("/dane.tar"), "x");
    QDir::setCurrent(folder);
    fr7seam::onShown([](forms::Form& form) {
        auto& chooser = static_cast<FileForm&>(form);
        EXPECT_EQ(chooser.caption(), QStringLiteral("Plik do zapisu/odczytu archiwum"));
        chooser.File1->setListIndex(0);
        chooser.File1->onClick();
        forms::testing::saveScreenshot(chooser, QStringLiteral("solvshell_file_chooser"));
        chooser.Key[0]->onClick();
    });
    EXPECT_EQ(fileForm().Pokaz(1, QStringLiteral("Plik do zapisu/odczytu archiwum")),
              folder + QStringLiteral("/dane.tar"));
}

} // namespace
