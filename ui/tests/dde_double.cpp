// A neighbour program for the tests of the DDE endpoint. It is started through links
// named after the program it plays, and what it plays follows from that name:
//
//   Solvshell   the suite manager: answers "USERNAME", "USERFULLNAME" and "USERACCESS"
//               from its script; "BROADCAST" empties HotLine and sets it to "THEEND",
//               then ServiceLine likewise (the service programs' end); "ANNOUNCE" sets
//               ServiceLine to "" and then "ENDING" (the end announced to the programs);
//               its end procedure broadcasts before the program ends
//   tipserver   the tip server: every text poked into its FlyHLine reaches its hook and is
//               recorded; "CLOSE" ends it
//   reportdesk  the report manager: its topic "DDETalk" has the item PrCommand, which
//               reads "?" when idle; every poke is recorded ("POKE <text>") and a report
//               command sets the item back to "?". SUITE_DOUBLE_BUSY=1 keeps it busy
//               (the item reads "RP7PRINT" and pokes are only recorded);
//               SUITE_DOUBLE_BUSY_READS=n makes it busy for the n reads after each
//               report command (a printout that takes a while)
//   any other   a program with a main window, whose hook answers test commands:
//                 T_STATE     "windowState,left,top,width,height,screenWidth,screenHeight"
//                 T_MINIMISE  minimises the main window
//                 T_OFFRIGHT  puts the main window 500 twips past the right screen edge
//                 T_SLOW      the first one waits, without answering, until the next one
//                             arrives; that one answers "SLOW:2"
//                 T_NOANSWER  not answered (result 1)
//                 anything else  answered "HOOK:" + the command
//
// Environment:
//   SUITE_DOUBLE_LOG     file every double appends its lines to: "<program> <text>"
//                        ("START <pid>", "READY <hot link 0/1>", "EVENT <code> <text>",
//                        "appEnd")
//   SUITE_DOUBLE_SCRIPT  the suite manager's answers, one "ITEM=answer" a line; an item
//                        given several times answers them in turn, the last one staying;
//                        an item not given is not answered
//   SUITE_DOUBLE_REFUSE  how many closing questions (event 110) the program refuses
//   SUITE_DOUBLE_ASKING  1: the first closing question stands (its box's own loop runs)
//                        until the suite manager's HotLine is gone, then is answered
//   SUITE_DOUBLE_LATE    milliseconds the double waits before it serves its links (a slow start)
//   SUITE_DOUBLE_GETUSER 1: a plain program fetches the current user at start, as the
//                        suite's programs do; without one it records "NOUSER" and ends
//                        at once (exit code 1), else it records "USER <login>"
// A double ends by itself after two minutes, so that none outlives a broken test.

#include "ui/MV_EVENT.h"
#include "ui/fwstart.h"
#include "ui/MV_FLH1.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"
#include "ui/PlugFrm.h"
#include "ui/T_ACCESS.h"

#include "platform/dde/dde.h"

#include "platform/forms/forms.h"
#include "platform/forms/links.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <map>
#include <unistd.h>

namespace {

QString g_name;
int g_refuse = 0;
int g_asking = 0;
std::map<QString, QStringList> g_answers;

void say(const QString& text)
{
    const QString path = qEnvironmentVariable("SUITE_DOUBLE_LOG");
    if (path.isEmpty()) return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write((g_name + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8());
}

void loadScript()
{
    QFile f(qEnvironmentVariable("SUITE_DOUBLE_SCRIPT"));
    if (!f.open(QIODevice::ReadOnly)) return;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1);
        if (value.endsWith(QLatin1Char('\r'))) value.chop(1);
        g_answers[line.left(eq)] << value;
    }
}

bool isSuiteManager() { return g_name.compare(QLatin1String("Solvshell"), Qt::CaseInsensitive) == 0; }
bool isTipServer() { return g_name.compare(QLatin1String("tipserver"), Qt::CaseInsensitive) == 0; }
bool isReportManager() { return g_name.compare(QLatin1String("reportdesk"), Qt::CaseInsensitive) == 0; }

// The report manager's print topic.
void servePrintTopic()
{
    const bool busy = qEnvironmentVariableIntValue("SUITE_DOUBLE_BUSY") == 1;
    const int busyReads = qEnvironmentVariableIntValue("SUITE_DOUBLE_BUSY_READS");
    auto* topic = new dde::ServerTopic(g_name, QStringLiteral("DDETalk"));
    topic->addItem(QStringLiteral("PrCommand"), busy ? QStringLiteral("RP7PRINT") : QStringLiteral("?"));
    auto readsLeft = std::make_shared<int>(0);
    topic->onPoke = [topic, busy, busyReads, readsLeft](const QString& item, const QString& value) {
        say(QStringLiteral("POKE ") + value);
        if (!busy && value != QLatin1String("*") && value != QLatin1String("?")) {
            topic->setItem(item, QStringLiteral("?"));
            *readsLeft = busyReads;
        }
    };
    if (busyReads > 0)
        topic->onRequest = [topic, readsLeft](const QString& item, QString& value) {
            if (*readsLeft > 0) {
                --*readsLeft;
                value = QStringLiteral("RP7PRINT");
                say(QStringLiteral("BUSY"));
            } else {
                value = topic->item(item);
            }
            return true;
        };
    if (!topic->open()) say(QStringLiteral("NOTOPIC"));
}

// The suite manager's end of the suite: every linked program sees a change.
void broadcast()
{
    PlugFrm& p = plugFrm();
    p.HotLine->setCaption(QString());
    p.HotLine->setCaption(QStringLiteral("THEEND"));
    // Then the service programs (the report manager), as the suite manager ends them once
    // its user's programs have ended.
    p.ServiceLine->setCaption(QString());
    p.ServiceLine->setCaption(QStringLiteral("THEEND"));
    QCoreApplication::processEvents();
}

forms::Form* g_main = nullptr;
int g_slow = 0;

void plainCommand(const QString& command, int16& result)
{
    forms::Form& w = *g_main;
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    if (command == QLatin1String("T_STATE")) {
        evntS[1] = QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                       .arg(w.windowState())
                       .arg(w.left())
                       .arg(w.top())
                       .arg(w.width())
                       .arg(w.height())
                       .arg(sw)
                       .arg(sh);
    } else if (command == QLatin1String("T_MINIMISE")) {
        w.setWindowState(1);
        evntS[1] = QStringLiteral("OK");
    } else if (command == QLatin1String("T_OFFRIGHT")) {
        w.setWindowState(0);
        w.move(sw - w.width() + 500, 600);
        evntS[1] = QStringLiteral("OK");
    } else if (command == QLatin1String("T_SLOW")) {
        if (++g_slow == 1) {
            // Silent: wait for the next command without answering this one.
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (g_slow > 1) loop.quit();
            });
            poll.start(10);
            loop.exec();
            result = 1;
            return;
        }
        evntS[1] = QStringLiteral("SLOW:%1").arg(g_slow);
    } else if (command == QLatin1String("T_NOANSWER")) {
        result = 1;
    } else {
        evntS[1] = QStringLiteral("HOOK:") + command;
    }
}

void hook(int16& code, int16& source, int16& handle, int16& result)
{
    (void)source;
    (void)handle;
    result = 0;
    if (code == EVNT_CLOSING) {
        say(QStringLiteral("EVENT 110"));
        if (g_asking > 0) {
            g_asking = 0;
            QEventLoop box;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &box, [&box] {
                if (!plugFrm().hotLineLinked()) box.quit();
            });
            poll.start(20);
            box.exec();
            say(QStringLiteral("ANSWERED"));
        }
        if (g_refuse > 0) {
            --g_refuse;
            result = 2;
        }
        return;
    }
    if (code != EVNT_DDE_COMMAND) return;
    const QString command = evntS[0];
    say(QStringLiteral("EVENT 130 ") + command);
    if (isSuiteManager()) {
        if (command == QLatin1String("BROADCAST")) {
            broadcast();
            evntS[1] = QStringLiteral("SENT");
            return;
        }
        if (command == QLatin1String("ANNOUNCE")) {
            plugFrm().ServiceLine->setCaption(QString());
            plugFrm().ServiceLine->setCaption(QStringLiteral("ENDING"));
            evntS[1] = QStringLiteral("SENT");
            return;
        }
        auto it = g_answers.find(command);
        if (it == g_answers.end() || it->second.isEmpty()) {
            result = 1;
            return;
        }
        evntS[1] = it->second.front();
        if (it->second.size() > 1) it->second.removeFirst();
        return;
    }
    if (isTipServer()) {
        if (command == QLatin1String("CLOSE")) appEnd();
        result = 1;
        return;
    }
    plainCommand(command, result);
}

void end()
{
    if (isSuiteManager()) broadcast();
    say(QStringLiteral("appEnd"));
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QFileInfo self(QString::fromLocal8Bit(argv[0]));
    g_name = self.completeBaseName();
    say(QStringLiteral("START %1").arg(::getpid()));
    QApplication app(argc, argv);
    QApplication::setApplicationName(g_name);
    forms::setLinkApplication(g_name);
    pl7setProgramFolder(self.absolutePath());
    g_refuse = qEnvironmentVariableIntValue("SUITE_DOUBLE_REFUSE");
    g_asking = qEnvironmentVariableIntValue("SUITE_DOUBLE_ASKING");
    loadScript();
    // No box waits for a person; SUITE_IB7_LOG (read first) records them.
    if (!ib7seam::enabled()) ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    registerProgram(hook, end);
    setPlainMessageProc([](const QString& t) { say(QStringLiteral("MESSAGE ") + t); });
    QTimer::singleShot(120000, [] { std::_Exit(5); });

    forms::Form main(QStringLiteral("Glowna"));
    g_main = &main;
    main.setCaption(QStringLiteral("Dokumenty"));
    main.move(600, 600, 6000, 4000);
    fr7setupForm(main, 1);
    fr7wireMainWindow(main);
    if (!isSuiteManager() && !isTipServer() && !isReportManager()) main.show();
    fw7install({fw7Balloons});
    // SUITE_DOUBLE_LATE=ms: a program slow to start on a loaded machine answers its links late.
    if (const int late = qEnvironmentVariableIntValue("SUITE_DOUBLE_LATE"); late > 0) ::usleep(useconds_t(late) * 1000);
    plugLoad();
    if (isReportManager()) servePrintTopic();
    if (qEnvironmentVariableIntValue("SUITE_DOUBLE_GETUSER") == 1) {
        if (a4getUser() != 0) {
            say(QStringLiteral("NOUSER"));
            std::_Exit(1);
        }
        say(QStringLiteral("USER ") + a4User.USERNAME);
    }
    say(QStringLiteral("READY %1").arg(plugFrm().hotLineLinked() ? 1 : 0));
    return QApplication::exec();
}
