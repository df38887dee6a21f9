// A suite program the launcher starts or finds in tests ("kasa", "dokument" ...), standing
// in the program folder under the name it is started by. It serves "<name>|PlugT" (items
// Plug, TalkMaster, HotLine), hot-links the suite manager's HotLine when the suite manager
// answers, and appends to <its folder>/<its name>.log one line per event:
//   start                  it began
//   serving                its topic answers
//   linked                 its hot link to the suite manager's HotLine holds
//   execute <command>      a command executed on its topic ("ACTIVATE" answers "ACTIVE")
//   hotline <value>        a value of the suite manager's HotLine ("" and "THEEND")
//   end                    it ends
// A file <its name>.mode beside it changes what it does: "slow" serves its topic only
// once <its name>.go exists; "leave" ends on "THEEND" (as the suite's programs do); "keep"
// answers "THEEND" as a program whose user cancelled its end does: it executes
// "ENDKEPT,<its name>" on the suite manager's topic and goes on (logging "kept"). It ends
// when "peers.stop" appears in its folder, when its folder is gone, or after three minutes.

#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

QString g_base;

void note(const QString& line)
{
    QFile f(g_base + QStringLiteral(".log"));
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + "\n");
}

QString modeText()
{
    QFile f(g_base + QStringLiteral(".mode"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QFileInfo self(QString::fromLocal8Bit(argv[0]));
    g_base = self.absoluteFilePath();
    const QString name = self.completeBaseName();
    const QString mode = modeText();
    note(QStringLiteral("start"));

    dde::ServerTopic topic(name, QStringLiteral("PlugT"));
    topic.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    topic.addItem(QStringLiteral("TalkMaster"), QString());
    topic.addItem(QStringLiteral("HotLine"), QString());
    topic.onExecute = [&topic](const QString& command, int& cancel) {
        note(QStringLiteral("execute ") + command);
        if (command == QLatin1String("ACTIVATE")) topic.setItem(QStringLiteral("TalkMaster"), QStringLiteral("ACTIVE"));
        cancel = 0;
    };
    dde::ClientLink hot;
    hot.onValue = [&, name](const QString& value) {
        note(QStringLiteral("hotline ") + value);
        if (value == QLatin1String("THEEND") && mode == QLatin1String("leave")) {
            (void)hot.setLinkMode(0);
            note(QStringLiteral("end"));
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        } else if (value == QLatin1String("THEEND") && mode == QLatin1String("keep")) {
            dde::ClientLink shell;
            shell.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
            if (shell.setLinkItem(QStringLiteral("TalkMaster")) && shell.setLinkMode(2)
                && shell.linkExecute(QStringLiteral("ENDKEPT,") + name))
                note(QStringLiteral("kept"));
            (void)shell.setLinkMode(0);
        }
    };
    auto serve = [&] {
        if (!topic.open()) {
            note(QStringLiteral("cannot serve"));
            QCoreApplication::exit(2);
            return;
        }
        note(QStringLiteral("serving"));
        hot.setLinkTopic(QStringLiteral("Solvshell|PlugT"));
        if (hot.setLinkItem(QStringLiteral("HotLine")) && hot.setLinkMode(1)) note(QStringLiteral("linked"));
    };
    QTimer guard;
    int lived = 0;
    QObject::connect(&guard, &QTimer::timeout, &app, [&] {
        const QString folder = self.absolutePath();
        if (QFileInfo::exists(folder + QStringLiteral("/peers.stop")) || !QFileInfo::exists(g_base) || ++lived > 1800)
            QCoreApplication::exit(0);
    });
    guard.start(100);
    QTimer wait;
    int ticks = 0; // counted by the wait's handler, which outlives the branch below
    if (mode == QLatin1String("slow")) {
        QObject::connect(&wait, &QTimer::timeout, &app, [&] {
            if (QFileInfo::exists(g_base + QStringLiteral(".go"))) {
                wait.stop();
                serve();
            } else if (++ticks > 1200) {
                QCoreApplication::exit(3); // nobody let it go within a minute
            }
        });
        wait.start(50);
    } else {
        QTimer::singleShot(0, &app, serve);
    }
    return app.exec();
}
