// A tiny program that shows message boxes, for tests that drive a box in another
// process through SUITE_IB7_SCRIPT and read it back from SUITE_IB7_LOG.
//
//   ib7_host show <flags> <title> [<description>]   prints "answer=<n>"
//   ib7_host input <title> <description> <default>  prints "text=<typed>"
//   ib7_host msg <flags> <title>                    a box with a title only; prints "answer=<n>"
//   ib7_host error <number> <text>                  prints "notYes=<0|1>"
//   ib7_host saved <title>                          the course of a file save: a folder
//       asked, two wait boxes one after the other, then the message <title>; prints
//       "folder=<typed>" and "answer=<n>" of the message
// The program's end procedure (the End button of an error report) prints "appEnd"
// and ends the process with code 8.

#include "ui/MV_EVENT.h"
#include "ui/fwstart.h"
#include "ui/MV_IBOX.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerProgram(nullptr, [] {
        std::printf("appEnd\n");
        std::fflush(stdout);
        std::_Exit(8);
    });
    fw7install({fw7MessageBox});
    const QStringList args = app.arguments();
    const QString verb = args.value(1);
    if (verb == QStringLiteral("show") && args.size() >= 4) {
        const ib7Answer a = ib7show(args[2].toInt(), args[3], args.value(4));
        std::printf("answer=%d\n", a);
    } else if (verb == QStringLiteral("msg") && args.size() >= 4) {
        ib7msg(args[3], args[2].toInt());
        std::printf("answer=%d\n", ib7lastAnswer());
    } else if (verb == QStringLiteral("input") && args.size() >= 5) {
        std::printf("text=%s\n", ib7input(args[2], args[3], args[4]).toUtf8().constData());
    } else if (verb == QStringLiteral("error") && args.size() >= 4) {
        ib7error(std::int16_t(args[2].toInt()), args[3], QStringLiteral("Pracuj dalej"));
        std::printf("notYes=%d\n", ib7errorNotYes ? 1 : 0);
    } else if (verb == QStringLiteral("saved") && args.size() >= 3) {
        const QString folder = ib7input(QStringLiteral("Podaj katalog"), QString(), QStringLiteral("A:\\"));
        std::printf("folder=%s\n", folder.toUtf8().constData());
        std::fflush(stdout);
        ib7showWait(QStringLiteral("Trwa zapis do pliku...\r\n") + folder, QStringLiteral("Proszę czekać"));
        ib7close();
        ib7showWait(QStringLiteral("Trwa sprawdzanie poprawności zapisu na dysku..."));
        ib7close();
        ib7msg(args[2], 64);
        std::printf("answer=%d\n", ib7lastAnswer());
    } else {
        std::fprintf(stderr, "usage: ib7_host show|msg|input|error|saved ...\n");
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
