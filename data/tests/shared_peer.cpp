// Another workstation for the tests of the shared control tables: a process with its
// own engine on a data folder, driven by its arguments and by lines on its standard
// input, answering on its standard output one line at a time.
//
//   ids <folder> <n>        links TOWARY's counter, says "ready", waits for "go", takes
//                           n IDs (one line each) and says "done"
//   start <folder>          says "ready", waits for "go", opens LOCK and links TOWARY's
//                           counter (the first start of a program), says "done"
//   hold <folder> <mask> <minutes> <keepMs>
//                           takes the sections of the mask ("taken <result>"), tells
//                           every refresh of its take ("fresh <section>"), ends them on
//                           "end" ("ended <mask>"); "mark <record>" marks a pending delete
//                           of the record in the documents section ("marked <1|0>")
#include "data/BQ_FILE.h"
#include "data/CB_C4DLL.h"
#include "data/CB_COUNT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/tests/table_helper.h"
#include "ui/MV_EVENT.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    const std::string text = line + "\n";
    // One write per line, so lines from the keeper's thread never interleave.
    (void)!::write(1, text.data(), text.size());
}

std::string hear()
{
    std::string line;
    if (!std::getline(std::cin, line)) return std::string();
    return line;
}

void onFresh(int section) { say("fresh " + std::to_string(section)); }

dbHndl openTowary(const QString& folder)
{
    DATA4* d = cb::d4open(dbEngine, QDir(folder).filePath("TOWARY"));
    if (!d) return 0;
    const dbHndl h = fl4allocHandle();
    datatest::fillSlot(h, d, "TOWARY");
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const std::string cmd = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] { std::_Exit(3); });
    dbEngine = cb::d4init_v();
    // Contention is decided by the engine's short waits rather than the protocol's
    // long pauses, so the tests run quickly.
    cb::code4lockAttempts(dbEngine, 200);
    cb::code4lockDelay(dbEngine, 1);
    fl4.dataFolder = folder + "/";

    if (cmd == "ids" && argc >= 4) {
        const int n = std::atoi(argv[3]);
        const dbHndl h = openTowary(folder);
        if (h == 0 || (u4setCounter(h, 1, "ID"), counterLink[h].state != 1)) {
            say("error");
            return 1;
        }
        say("ready");
        if (hear() != "go") return 1;
        for (int i = 0; i < n; ++i) say(std::to_string(c4NextCounter(h, 1)));
        say("done");
        return 0;
    }
    if (cmd == "start") {
        say("ready");
        if (hear() != "go") return 1;
        b4_Enable(1);
        const dbHndl l = b4_Open();
        const dbHndl h = openTowary(folder);
        if (h != 0) u4setCounter(h, 1, "ID");
        say(l > 0 && h != 0 && counterLink[h].state == 1 ? "done" : "error");
        return 0;
    }
    if (cmd == "hold" && argc >= 6) {
        b4_Enable(1);
        if (b4_Open() <= 0) {
            say("error");
            return 1;
        }
        b4_setKeepFresh(std::atoi(argv[5]), onFresh);
        std::int16_t minutes = static_cast<std::int16_t>(std::atoi(argv[4]));
        QString user = "PEER", station = "STAN2";
        say("taken " + std::to_string(b4_BeginSet(std::atoi(argv[3]), minutes, user, station, "Zapis peer")));
        for (;;) {
            const std::string line = hear();
            if (line == "end")
                say("ended " + std::to_string(b4_EndSet(-1)));
            else if (line.rfind("mark ", 0) == 0)
                say(std::string("marked ")
                    + (b4_MarkPending(B4_DOK, std::stoi(line.substr(5)), QStringLiteral("20240315")) ? "1" : "0"));
            else if (line.empty())
                break;
        }
        b4_EndSet(-1);
        b4_resetForTests();
        return 0;
    }
    return 2;
}
