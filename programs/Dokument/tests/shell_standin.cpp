// The suite manager as the documents program's tests need it: a process that serves
// "Solvshell|PlugT" (items Plug, TalkMaster, HotLine) and answers the user items that a
// program asks for by execute ("USERNAME", "USERFULLNAME", "USERACCESS") in TalkMaster,
// and announces the end of the suite ("THEEND" on HotLine) once "shell.theend" appears.
// The answers stand in the file "user.txt" of the folder given as its argument, one line
// each in that order; without the file every answer is empty. It writes "serving" to
// "shell.log" of that folder once it answers, one line "asked <item>" per question, and
// ends when "shell.stop" appears there or after three minutes.
//
//   dok_shell_standin <folder>

#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

namespace {

QString g_folder;

void note(const QString& line)
{
    QFile f(g_folder + QStringLiteral("/shell.log"));
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + "\n");
}

QString answer(const QString& item)
{
    QFile f(g_folder + QStringLiteral("/user.txt"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const int n = item == QLatin1String("USERNAME") ? 0 : item == QLatin1String("USERFULLNAME") ? 1 : 2;
    return n < lines.size() ? lines[n].trimmed() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    g_folder = QString::fromLocal8Bit(argv[1]);
    dde::ServerTopic topic(QStringLiteral("Solvshell"), QStringLiteral("PlugT"));
    topic.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    topic.addItem(QStringLiteral("TalkMaster"), QString());
    topic.addItem(QStringLiteral("HotLine"), QString());
    topic.onExecute = [&topic](const QString& command, int& cancel) {
        note(QStringLiteral("asked ") + command);
        topic.setItem(QStringLiteral("TalkMaster"), answer(command));
        cancel = 0;
    };
    if (!topic.open()) return 3;
    note(QStringLiteral("serving"));
    QTimer guard;
    int lived = 0;
    bool announced = false;
    QObject::connect(&guard, &QTimer::timeout, &app, [&] {
        if (!announced && QFileInfo::exists(g_folder + QStringLiteral("/shell.theend"))) {
            announced = true;
            topic.setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
            note(QStringLiteral("theend"));
        }
        if (QFileInfo::exists(g_folder + QStringLiteral("/shell.stop")) || ++lived > 1800) QCoreApplication::exit(0);
    });
    guard.start(100);
    return app.exec();
}
