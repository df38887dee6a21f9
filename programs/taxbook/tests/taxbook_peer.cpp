// A second workstation's ledger program, for the ledger's tests: the program started
// offscreen on a program folder of its own over the data folder of a test (its journal
// in the folder's TEMP), its grid worked as a person works it, driven one line at a time
// on its standard input and answering one line on its standard output ("ready" once it
// runs). Its boxes are answered Yes (OK); its kill points follow SUITE_KILL_POINT.
//
//   taxbook_peer <program folder> <data folder> [<index folder>, the data folder if none]
//   type <nr> <field> <text>   entry nr's cell typed (nr 0: F4 and a new row)  -> "typed <row>"
//   leave                      the row left                                    -> "left <pending 1|0>"
//   delete <nr>                F5 on entry nr                                  -> "deleted"
//   hold-sums                  the month's sums row of the book locked         -> "held <result>"
//   release                    its lock given back                             -> "released"
//   begin                      a posting begun (the section 1024 held)         -> "begun <result>"
//   end                        the posting committed                           -> "ended <result>"
//   boxes                      the titles of the boxes shown since the last ask -> "boxes <titles | ...>"
//   answers <Yes|No> ...       the next boxes answered so, any later one Yes   -> "answers"
//   rename <group> <nr> <text> the dictionary entry's first text changed       -> "renamed <result>"
//   command <text>             the program's command given (its boxes answered) -> "done"
//   open <yyyymmdd>            that month opened for editing, without a question -> "opened <result>"
//   show                       the shown month's state read again, as on a move -> "shown <editable 1|0>"
//   refresh [<nr>]             the shown month's rows read again (from entry nr) -> "refreshed"
#include "programs/taxbook/tests/tb_grid.h"

#include "programs/taxbook/AP_INIT.h"
#include "programs/taxbook/TbViews.h"

#include "data/CB_USER.h"
#include "data/dictionary.h"
#include "data/CB_Z4REC.h"
#include "ui/MV_IBOX.h"
#include "ui/T_ACCESS.h"

#include "platform/testsupport/peer_side.h"

#include <string>

namespace {

bool start(const QString& prog, const QString& data, const QString& indexes)
{
    if (!tbtest::writeSettings(prog, data, indexes)) return false;
    a4User.USERNAME = QStringLiteral("NOWAK");
    a4User.USERFULLNAME = QStringLiteral("Anna Nowak");
    a4setAllRights();
    tbInstall([] {
        if (!tbEndSteps()) appEndGoesOn();
    });
    tbStartPreferences();
    if (!tbStartAfterUser() || !tbWindow()) return false;
    tbWindow()->setWidth(15000);
    tbWindow()->setHeight(7000);
    forms::testing::settle();
    return true;
}

std::int32_t sumsRow = 0;
std::size_t boxesSeen = 0;

void command(const QStringList& w)
{
    using testsupport::peerSay;
    const QString& cmd = w[0];
    if (cmd == QLatin1String("type") && w.size() >= 3) {
        const int nr = w[1].toInt();
        const int row = nr == 0 ? (tbtest::pending() ? tbtest::grid().row() : tbtest::newRow())
                                : tbtest::rowOfRec(tbtest::recOfNr(nr));
        if (row > 0 && tbtest::click(row, w[2].toInt())) tbtest::typeHere(w.mid(3).join(QLatin1Char(' ')));
        peerSay("typed " + std::to_string(row));
    } else if (cmd == QLatin1String("leave")) {
        tbtest::leave();
        peerSay(std::string("left ") + (tbtest::pending() ? "1" : "0"));
    } else if (cmd == QLatin1String("delete") && w.size() >= 2) {
        const int row = tbtest::rowOfRec(tbtest::recOfNr(w[1].toInt()));
        if (row > 0 && tbtest::click(row, 4))
            forms::testing::FormDriver(*tbWindow()).key(QStringLiteral("DTable"), 1, Qt::Key_F5);
        forms::testing::settle();
        peerSay("deleted");
    } else if (cmd == QLatin1String("hold-sums")) {
        sumsRow = tb4SumsRow(tb4Company, tb4Month, 0, true);
        peerSay("held " + std::to_string(sumsRow > 0 ? z4lock(hKpir, sumsRow) : -1));
    } else if (cmd == QLatin1String("release")) {
        if (sumsRow > 0) z4unlock(hKpir);
        peerSay("released");
    } else if (cmd == QLatin1String("begin")) {
        peerSay("begun " + std::to_string(tb4BeginPosting(false)));
    } else if (cmd == QLatin1String("end")) {
        peerSay("ended " + std::to_string(tb4EndPosting(true)));
    } else if (cmd == QLatin1String("answers")) {
        for (int i = 1; i < w.size(); ++i) ib7seam::answer(w[i] == QLatin1String("No") ? IB7_NO : IB7_YES, QString());
        peerSay("answers");
    } else if (cmd == QLatin1String("rename") && w.size() >= 4) {
        const int r = slow4setText(w.mid(3).join(QLatin1Char(' ')), fl4.branchId, w[1].toInt(), w[2].toInt(), 6);
        peerSay("renamed " + std::to_string(r));
    } else if (cmd == QLatin1String("command") && w.size() >= 2) {
        tb4Command(w.mid(1).join(QLatin1Char(' ')));
        forms::testing::settle();
        peerSay("done");
    } else if (cmd == QLatin1String("open") && w.size() >= 2) {
        peerSay("opened " + std::to_string(tb4OpenMonth(tb4Company, w[1], false)));
    } else if (cmd == QLatin1String("show")) {
        tb4ShowMonthState();
        peerSay(std::string("shown ") + (tb4MonthEditable ? "1" : "0"));
    } else if (cmd == QLatin1String("refresh")) {
        tb4ShowMonth(QString());
        const std::int32_t rec = w.size() >= 2 ? tbtest::recOfNr(w[1].toInt()) : 0;
        if (rec > 0) g4refreshFrom(tb4MainTable, rec);
        forms::testing::settle();
        peerSay("refreshed");
    } else if (cmd == QLatin1String("boxes")) {
        QStringList titles;
        const auto& boxes = ib7seam::boxes();
        for (std::size_t i = boxesSeen; i < boxes.size(); ++i) titles << boxes[i].title;
        boxesSeen = boxes.size();
        peerSay("boxes "
                + titles.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString());
    } else {
        peerSay("unknown");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return testsupport::runPeerLoop(
        argc, argv, 2,
        [](char** args) {
            ib7seam::enable();
            ib7seam::setDefault(IB7_YES);
            // argv ends in a null: no third word, the index folder is the data folder.
            const QString indexes = args[3] ? QString::fromLocal8Bit(args[3]) : QString();
            return start(QString::fromLocal8Bit(args[1]), QString::fromLocal8Bit(args[2]), indexes);
        },
        command);
}
