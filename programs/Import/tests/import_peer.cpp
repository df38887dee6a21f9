// A workstation that imports files, for the import's tests across processes: a process
// with its own engine on the data folder of a test, driven one line at a time on its
// standard input, answering one line on its standard output ("ready" once it has
// started). Its boxes follow SUITE_IB7_SCRIPT / SUITE_IB7_LOG, its windows
// SUITE_FORM_SCRIPT, its kill points SUITE_KILL_POINT; its end says "app-end" and ends
// with code 3.
//
//   import_peer <folder> <station> <user>
//   open                       the tables of the import, TOW_SYS, IMPORT and LOCK
//                                                        -> "opened <1|0>"
//   check                      the start's check of an unfinished import
//                                                        -> "checked <0|1>"
//   import <file> <lines>      the file imported, MaxIloscPozycji the lines given, no
//                              report question          -> "imported <0|1>"
//   yes                        from now on every Yes/No box is answered Yes, the others
//                              as the script says (a retry while another workstation
//                              saves)                   -> "yes"
#define TRADE_PEER
#include "programs/Import/AA_INIT.h"
#include "programs/Import/creating.h"
#include "programs/Import/filelist.h"
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/T_TRANS.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    return tradetest::runPeer(
        argc, argv, 3,
        [](char** argv) {
            tradetest::startPeerWorkstation(argv);
            // The program's hook and end.
            registerProgram(imHook, [] {
                tradetest::peerSay("app-end");
                std::_Exit(3);
            });
        },
        [](const QStringList& w) {
            const QString cmd = w[0];
            if (cmd == QLatin1String("open")) {
                b4_Enable(1);
                const bool ok
                    = tradetest::openTablesWith({[] { return sys4Open(0); }, [] { return dbf4openImport(hImport, 0); }})
                    && b4_Open() > 0;
                mag4InitTable();
                vat4Load();
                his4LoadFifoLifo();
                im_MatchInit();
                im_CreatingInit();
                savescene::linkCounters();
                dokSettings.paramProgramu = 0;
                imSet.askReport = false;
                tradetest::peerSay(ok ? "opened 1" : "opened 0");
            } else if (cmd == QLatin1String("check")) {
                tradetest::peerSay(tr4CheckAtStart(16) ? "checked 1" : "checked 0");
            } else if (cmd == QLatin1String("import") && w.size() >= 3) {
                imSet.maxLines = w[2].toInt();
                tradetest::peerSay(im_ImportFile(w[1]) ? "imported 1" : "imported 0");
            } else if (cmd == QLatin1String("yes")) {
                ib7seam::onShown([](InfoBoxFrm& box) {
                    if ((box.flags() & 15) == 4) ib7seam::answer(IB7_YES);
                });
                tradetest::peerSay("yes");
            } else {
                tradetest::peerSay("?");
            }
        });
}
