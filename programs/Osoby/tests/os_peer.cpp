// A workstation of the contractors program for the tests across processes: the program's
// tables, declarations and grid in a process of its own on the data folder of a test,
// driven one line at a time on its standard input, answering one line on its standard
// output ("ready" once it has started). Its boxes follow SUITE_IB7_SCRIPT / SUITE_IB7_LOG,
// its kill points SUITE_KILL_POINT.
//
//   os_peer <folder> <station> <user>
//   open                        the program's tables, declarations and grid        -> "opened <1|0>"
//   version <id> <name>         the row of contractor id renamed and written, the
//                               new version's question answered Yes                -> "written <records of OSOBY>"
//   hold <id>                   contractor id's record locked as a row edit holds it -> "held <0|result>"
//   phone <id> <text>           his telephone written and the lock let go           -> "phoned"

#define TRADE_PEER
#include "programs/Osoby/AA_EVNT.h"
#include "programs/Osoby/AP_INIT.h"

#include "uiext/MVTblFrm.h"

#include "trade/tests/trade_fixture.h"

#include "views/MV_G4.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF_R.h"
#include "data/dictionary.h"

#include "ui/FBmpFrm.h"
#include "ui/MV_CR_KB.h"
#include "ui/MV_IBOX.h"

#include "views/MV_C7.h"

#include <string>

namespace {

std::int32_t recordOf(int id)
{
    if (z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(fl4.branchId, id)) != 0) return 0;
    return z4readLong(hOsoby, 2) == id ? z4recNo(hOsoby) : 0;
}

bool open()
{
    osInstall([] {
        testsupport::peerSay("app-end");
        std::_Exit(3);
    });
    for (int pass = 0; os_OpenTables() != 0; ++pass)
        if (pass > 60) return false;
    slow4fillDefaults();
    slow4cacheGroup(fl4.branchId, 6);
    slow4reload();
    os_WindowAsTheStartMakesIt();
    os_DefTable();
    return os_PaintGrid(1) > 0;
}

// The contractor's row as the user edits it: the row edit begun, the name typed, the row
// left (its write with the new version's question).
void version(int id, const QString& name)
{
    ib7seam::enable();
    ib7seam::setDefault(IB7_YES);
    const std::int32_t rec = recordOf(id);
    z4go(hOsoby, rec);
    g4paintRows(osTable, 1, osWindow()->DTable1->rows() - 1);
    osWindow()->DTable1->setRow(1);
    if (g4startRowEdit(osTable, 1) < 0) return;
    g4setCell(name, osTable, 4);
    g4flushRow(osTable);
}

} // namespace

int main(int argc, char** argv)
{
    return tradetest::runPeer(argc, argv, 3, tradetest::startPeerWorkstation, [](const QStringList& w) {
        const QString& cmd = w[0];
        if (cmd == "open") {
            tradetest::peerSay(std::string("opened ") + (open() ? "1" : "0"));
        } else if (cmd == "version" && w.size() >= 3) {
            version(w[1].toInt(), QStringList(w.mid(2)).join(QLatin1Char(' ')));
            tradetest::peerSay("written " + std::to_string(z4recCount(hOsoby)));
        } else if (cmd == "hold" && w.size() >= 2) {
            const std::int32_t rec = recordOf(w[1].toInt());
            tradetest::peerSay("held " + std::to_string(rec > 0 ? z4lock(hOsoby, rec) : -1));
        } else if (cmd == "phone" && w.size() >= 3) {
            const std::int32_t rec = recordOf(w[1].toInt());
            z4go(hOsoby, rec);
            z4writeChars(QStringList(w.mid(2)).join(QLatin1Char(' ')), hOsoby, 8);
            z4flush(hOsoby);
            tradetest::peerSay("phoned");
        }
    });
}
