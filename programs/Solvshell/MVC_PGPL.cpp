#include "programs/Solvshell/MVC_PGPL.h"

#include "programs/Solvshell/AB_EVNT.h"
#include "programs/Solvshell/BQ_INI.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/dde/dde.h"
#include "platform/forms/links.h"
#include "platform/system/sysclock.h"
#include "platform/system/sysproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

namespace {

int g_broadcasts = 0;
constexpr int kWaitLimitMs = 30000;
QString g_keptBy; // the program whose user kept it running since the last broadcast

void cannotConnect(const QString& program)
{
    ib7setNext(0, 1, QStringLiteral("PLG_NOCONNECTION"));
    ib7show(
        0, QStringLiteral("Nie mogę się połączyć z ") + program + QStringLiteral(" !"),
        QStringLiteral("Proszę zamknąć niepotrzebne okna - Twój system jest za mały na pracę z tyloma aplikacjami "
                       "na raz.\n\rAplikacja '")
            + QString::fromLatin1(kShellDescription)
            + QStringLiteral("' będzie działała poprawnie lecz nie będzie się komunikowała z resztą systemu MIRVA"));
}

// The presence test: a manual link on the program's Plug item.
bool openPlug(forms::ControlLink& plug, const QString& program)
{
    (void)plug.setLinkMode(0);
    plug.setLinkTopic(program + QStringLiteral("|PlugT"));
    if (!plug.setLinkItem(QStringLiteral("Plug"))) return false;
    return plug.setLinkMode(2).isOk();
}

} // namespace

void pgplRun(const QString& program, std::int16_t flags)
{
    bool started = false;
    qint64 pid = 0;
    PlugFrm& plugForm = plugFrm();
    forms::ControlLink& plug = forms::link(*plugForm.Plug);
    if (!openPlug(plug, program)) {
        if (flags == 0) return;
        const QString folder = ini4programFolder();
        const QString file = program + QStringLiteral(".EXE");
        if (!sysproc::programExists(folder, file)) {
            if (flags & PGPL_REPORT) {
                ib7setNext(0, 1, QStringLiteral("PLG_NOCONNECTION"));
                // Named by the file looked for (programs have no ".EXE" here) and the folder
                // as a path of this system.
                ib7show(0,
                        QStringLiteral("'") + program + QStringLiteral("' - problem z odnalezieniem pliku. ")
                            + QDir::cleanPath(ini4posix(folder)) + QStringLiteral(" !!"),
                        QStringLiteral("Proszę sprawdzić czy aplikacja, która ma zostać uruchomiona znajduje się w "
                                       "podanym katalogu."));
            }
            return;
        }
        if (flags & PGPL_START) {
            started = true;
            const bool ok = sh4startProgram(
                file, {}, (flags & PGPL_QUIET) ? QStringLiteral("normal-nofocus") : QStringLiteral("normal"), &pid);
            // The start runs inside the click or the key that asked for it: the waits for
            // the program hear it, not the user, whose second click would start a second
            // copy or close the menu under this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!ok) {
                cannotConnect(program);
                return;
            }
        }
        ut7waitForPeer(1000);
        bool answers = openPlug(plug, program);
        // The second is what a person's machine needs. Tests run many programs at once under
        // instruments that make a start slower: with SUITE_LAUNCH_WAIT set (milliseconds), the
        // link is tried again while the program started here runs, up to that long.
        const std::int64_t since = sysclock::tickMs();
        const std::int64_t longer = qEnvironmentVariableIntValue("SUITE_LAUNCH_WAIT");
        while (!answers && started && sysclock::tickMs() - since < longer && sysproc::running(pid)) {
            ut7waitForPeer(100);
            answers = openPlug(plug, program);
        }
        if (!answers) {
            if (started) {
                suiteBeep();
                cannotConnect(program);
            }
            return;
        }
    }
    // Every program of the suite answers "Plug": no window is looked for by another title.
    (void)plug.linkRequest();
    if (!started && !(flags & PGPL_QUIET)) {
        forms::ControlLink& talk = forms::link(*plugForm.TalkSlave);
        (void)talk.setLinkMode(0);
        talk.setLinkTopic(program + QStringLiteral("|PlugT"));
        if (talk.setLinkItem(QStringLiteral("TalkMaster")) && talk.setLinkMode(1)) {
            ft7waitPause();
            (void)talk.linkExecute(QStringLiteral("ACTIVATE"));
        }
    }
    (void)plug.setLinkMode(0);
}

void sh4UserItem()
{
    const QString q = evntS[0];
    evntS[1].clear(); // any other question gets no answer
    if (q == QLatin1String("USERNAME"))
        evntS[1] = a4User.USERNAME;
    else if (q == QLatin1String("USERFULLNAME"))
        evntS[1] = a4User.USERFULLNAME;
    else if (q == QLatin1String("USERACCESS"))
        evntS[1] = a4User.USERACCESS;
    else if (q == QLatin1String("PROGRAMFOLDER"))
        evntS[1] = ini4programFolder(); // a second start tells where the suite runs
}

int sh4AppState()
{
    if (ut7item(evntS[0], 1) != QLatin1String("APP_STATE")) return 0;
    auto bit = [](bool v) { return v ? QLatin1Char('1') : QLatin1Char('0'); };
    QString s;
    s += bit(sh4.menuShown);
    s += bit(sh4.iconsShown);
    s += bit(sh4.fullWidth);
    s += bit(sh4.iconPanelOpen);
    s += QStringLiteral("%1").arg(sh4.firstIcon, 2, 10, QLatin1Char(' '));
    evntS[1] = s;
    return 0;
}

void sh4Broadcast()
{
    ++g_broadcasts;
    g_keptBy.clear();
    sh4DisarmReportDesk();
    PlugFrm& p = plugFrm();
    // The service programs are told first: what the user's programs ask of them from now on
    // (a print at a program's end) they are asked at the end.
    sh4AnnounceEndToServices();
    p.HotLine->setCaption(QString());
    p.HotLine->setCaption(QStringLiteral("THEEND"));
    QCoreApplication::processEvents();
}

int sh4linkedPrograms()
{
    dde::ServerTopic* topic = forms::serverLink(plugFrm()).server();
    return topic ? topic->linkCount(QStringLiteral("HotLine")) : 0;
}

int sh4linkedServices()
{
    dde::ServerTopic* topic = forms::serverLink(plugFrm()).server();
    return topic ? topic->linkCount(QStringLiteral("ServiceLine")) : 0;
}

void sh4AnnounceEndToServices()
{
    PlugFrm& p = plugFrm();
    if (p.ServiceLine->caption() == QLatin1String("ENDING")) return;
    p.ServiceLine->setCaption(QString());
    p.ServiceLine->setCaption(QStringLiteral("ENDING"));
}

void sh4EndAnnouncedGivenUp()
{
    PlugFrm& p = plugFrm();
    if (p.ServiceLine->caption() == QLatin1String("ENDING")) p.ServiceLine->setCaption(QString());
}

void sh4EndServices()
{
    PlugFrm& p = plugFrm();
    p.ServiceLine->setCaption(QString());
    p.ServiceLine->setCaption(QStringLiteral("THEEND"));
}

bool sh4WaitForPrograms(int minMs)
{
    std::int64_t start = sysclock::tickMs();
    // The wait runs inside the press or the key that asked for the end (or the change of
    // user): it hears the programs, not the user, whose clicks on the bar would start a
    // program or a second end inside it. The question past its limit takes his answer.
    if (minMs > 0) ut7waitForPeer(minMs);
    while (sh4linkedPrograms() > 0 && g_keptBy.isEmpty() && sysclock::tickMs() - start < kWaitLimitMs)
        ut7waitForPeer(20);
    if (sh4linkedPrograms() > 0 || !g_keptBy.isEmpty()) return false;
    // The user's programs have ended: now the service programs (the report manager, the
    // tip server), which served what those asked for at their end. The report manager
    // first prints what it was given; the operation that follows finds no table open.
    sh4EndServices();
    start = sysclock::tickMs();
    while (sh4linkedServices() > 0 && sysclock::tickMs() - start < kWaitLimitMs) ut7waitForPeer(20);
    return sh4linkedServices() == 0;
}

int sh4EndKeptCommand()
{
    if (ut7item(evntS[0], 1) != QLatin1String("ENDKEPT")) return 0;
    const QString program = ut7item(evntS[0], 2).trimmed();
    g_keptBy = program.isEmpty() ? QStringLiteral("?") : program;
    return 0;
}

QString sh4endKeptBy() { return g_keptBy; }

QStringList sh4runningPrograms()
{
    // Every program of the suite serves "<its name>|PlugT" while it runs; the suite
    // manager's own topic is not one of them.
    dde::ServerTopic* own = forms::serverLink(plugFrm()).server();
    const QString self = own ? own->application() : forms::linkApplication();
    QStringList names;
    for (const QString& server : dde::listServers(2000)) {
        const qsizetype bar = server.indexOf(QLatin1Char('|'));
        if (bar <= 0) continue;
        const QString application = server.left(bar);
        if (server.mid(bar + 1).compare(QLatin1String("PlugT"), Qt::CaseInsensitive) != 0) continue;
        if (application.compare(self, Qt::CaseInsensitive) == 0) continue;
        names << application.toUpper();
    }
    names.removeDuplicates();
    return names;
}

int sh4broadcastCount() { return g_broadcasts; }
