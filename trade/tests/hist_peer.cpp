// A workstation that starts on the data folder of a history test, in its own process,
// driven one line at a time on its standard input:
//
//   hist_peer <folder> <station>
//   open                  the engine's tables            -> "opened <1|0>"
//   load <answers...>     his4LoadFifoLifo, its boxes answered in turn (Yes, No, Cancel);
//                         at the question it says "asking" and waits for a line "go";
//                         "waiting" once when it finds TOW_DOK locked by another station;
//                         then "loaded <1 FIFO | 0 LIFO> <boxes shown>"; a cancel ends the
//                         program after "ended".
#define TRADE_PEER
#include "trade/tests/trade_fixture.h"

#include "data/CB_C4DLL.h"
#include "data/CB_N4.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const std::string& line) { tradetest::peerSay(line); }

} // namespace

int main(int argc, char** argv)
{
    return tradetest::runPeer(
        argc, argv, 2,
        [](char** argv) {
            registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; },
                            [] {
                                say("ended");
                                std::_Exit(3);
                            });
            ib7seam::enable();
            a4setAllRights();
            tradetest::startWorkstation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        },
        [](const QStringList& w) {
            const QString& cmd = w[0];
            if (cmd == "open") {
                say(std::string("opened ") + (tradetest::openTables() ? "1" : "0"));
            } else if (cmd == "load") {
                cb::code4lockDelay(dbEngine, 1);
                for (int i = 1; i < w.size(); ++i) ib7seam::answer(static_cast<ib7Answer>(ib7seam::parseAnswer(w[i])));
                ib7seam::onShown([first = true](InfoBoxFrm&) mutable {
                    if (!first) return;
                    first = false;
                    say("asking");
                    std::string go;
                    std::getline(std::cin, go);
                });
                bool told = false;
                n4setRetryObserver([&told](int, int) {
                    if (told) return;
                    told = true;
                    say("waiting");
                });
                his4LoadFifoLifo();
                n4setRetryObserver(nullptr);
                int asked = 0;
                for (const ib7seam::Box& b : ib7seam::boxes())
                    if (b.kind == QLatin1String("modal")) ++asked;
                say("loaded " + std::to_string(his4IsFifo() ? 1 : 0) + " " + std::to_string(asked));
            } else {
                say("unknown");
            }
        },
        [] { fl4closeAll(); });
}
