#pragma once
// The program's side of a peer (see peer.h for the test's side): its answers on standard
// output and the loop that reads its commands from standard input.

#include <QApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

namespace testsupport {

// A peer's answer: one line on its standard output, written at once.
inline void peerSay(const std::string& line)
{
    const std::string text = line + "\n";
    (void)!::write(1, text.data(), text.size());
}

// A peer program: the Qt application (offscreen unless the caller names a platform),
// `start` once the command line holds its `words` after the program's name (code 2 when it
// does not, code 3 when `start` fails), "ready", then each line of standard input split
// into words and handed to `command` (blank lines skipped), and `end` once the input is
// closed.
inline int runPeerLoop(int argc, char** argv, int words, const std::function<bool(char**)>& start,
                       const std::function<void(const QStringList&)>& command, const std::function<void()>& end = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < words + 1) return 2;
    if (!start(argv)) return 3;
    peerSay("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList w = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!w.isEmpty()) command(w);
    }
    if (end) end();
    return 0;
}

} // namespace testsupport
