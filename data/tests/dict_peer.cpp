// A second workstation for the dictionary's tests: opens the dictionary of a data
// folder and does one thing, then says "done" on its standard output.
//
//   dict_peer <data folder> set <group> <number> <text>   TEXT1 of an entry
//   dict_peer <data folder> fill                          the default content
//   dict_peer <data folder> wait-fill                     fill once stdin gives a line
//   dict_peer <data folder> wait-texts <n> <prefix>       n standard texts of group 1
//                                                         added once stdin gives a line
//   dict_peer <data folder> set-late <group> <number> <text>
//                                                         moves the change counter, says
//                                                         "moved", and once stdin gives a
//                                                         line writes TEXT1 (the counter left)
//   dict_peer <data folder> watch <group>                 caches the group, says "ready",
//                                                         then for every line "look <number>"
//                                                         compares the change counter (forced)
//                                                         and answers TEXT1 of that entry

#include "data/BQ_FILE.h"
#include "data/CB_ENGINE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"
#include "data/DB_TEXT.h"
#include "data/dictionary.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [] {});
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    fl4setProgramFolder(folder);
    fl4.mainFolder = folder + "\\";
    fl4.dataFolder = folder + "\\";
    fl4.indexFolder = folder + "\\";
    fileOptions = FL4_NOBOX | FL4_QUIET;
    z4initEngine();
    const QByteArray what = argv[2];
    if (what == "wait-texts" && argc >= 5) {
        dbHndl t = 0;
        for (int pass = 0; pass < 5 && t == 0; ++pass) t = txt4open(QString(), 0);
        if (t == 0) return 3;
        char c = 0;
        while (::read(0, &c, 1) == 1 && c != '\n') { }
        int failures = 0;
        for (int i = 1; i <= std::atoi(argv[3]); ++i)
            if (txt4add("B", 1, QString::fromUtf8(argv[4]) + QString::number(i)) <= 0) ++failures;
        std::printf("done %d\n", failures);
        std::fflush(stdout);
        fl4closeAll();
        return 0;
    }
    if (what == "wait-fill") {
        char c = 0;
        while (::read(0, &c, 1) == 1 && c != '\n') { }
    }
    dbHndl h = 0;
    for (int pass = 0; pass < 5 && h == 0; ++pass) h = slow4open(0);
    if (h == 0) return 3;
    if (what == "watch" && argc >= 4) {
        const int group = std::atoi(argv[3]);
        if (slow4cacheGroup("B", group) != 0) return 5;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        std::string line;
        for (int c = 0; ::read(0, &c, 1) == 1;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (line.rfind("look ", 0) == 0) {
                slow4refresh("B", group, -1);
                std::printf("%s\n", slow4getText("B", group, std::atoi(line.c_str() + 5), 6).toUtf8().constData());
                std::fflush(stdout);
            }
            line.clear();
        }
        fl4closeAll();
        return 0;
    }
    if (what == "set-late" && argc >= 6) {
        // An older program's order: the counter first, the entry after it.
        if (slow4touch() != 0) return 4;
        std::fputs("moved\n", stdout);
        std::fflush(stdout);
        char c = 0;
        while (::read(0, &c, 1) == 1 && c != '\n') { }
        if (slow4seekNr("B", std::atoi(argv[3]), std::atoi(argv[4])) != 0) return 4;
        z4writeStr(QString::fromUtf8(argv[5]), slow4handle(), 6);
        z4flush(slow4handle());
    } else if (what == "set" && argc >= 6) {
        if (slow4setText(QString::fromUtf8(argv[5]), "B", std::atoi(argv[3]), std::atoi(argv[4]), 6) != 0) return 4;
    } else if (what == "fill" || what == "wait-fill") {
        slow4fillDefaults();
    } else {
        return 2;
    }
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    fl4closeAll();
    return 0;
}
