// The suite manager as the tip server's process test needs it: serves "Solvshell|PlugT"
// with its Plug, HotLine and ServiceLine items, says "serving" on its output once it
// answers, and announces the end of the suite ("THEEND" on HotLine, then on ServiceLine)
// when its input reads "THEEND".
// It ends when its input closes.

#include "platform/dde/dde.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dde::ServerTopic topic(QStringLiteral("Solvshell"), QStringLiteral("PlugT"));
    topic.addItem(QStringLiteral("Plug"), QStringLiteral("Plug"));
    topic.addItem(QStringLiteral("HotLine"), QString());
    topic.addItem(QStringLiteral("ServiceLine"), QString());
    topic.addItem(QStringLiteral("TalkMaster"), QString());
    if (!topic.open()) return 3;
    std::printf("serving\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line == "THEEND") {
            topic.setItem(QStringLiteral("HotLine"), QStringLiteral("THEEND"));
            topic.setItem(QStringLiteral("ServiceLine"), QStringLiteral("THEEND"));
        }
        std::printf("done %s\n", line.c_str());
        std::fflush(stdout);
    });
    return app.exec();
}
