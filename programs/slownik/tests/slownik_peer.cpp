// A second workstation's dictionary program, for the dictionary program's tests: the
// program started offscreen on the program folder of a test, driven one line at a time on
// its standard input and answering one line on its standard output ("ready" once it runs).
// Its boxes are answered Yes (or OK).
//
//   slownik_peer <program folder>
//   group <n>                   definition n shown                               -> "shown <group>"
//   add <text>                  F4 and the name typed, the row not left          -> "added <row>"
//   write                       the pending rows written                         -> "written <1 pending|0>"
//   hold                        the lock of the dictionary's additions taken     -> "held <result>"
//   release                     and let go                                       -> "released"
//   addentry <group> <text>     an entry added as the other programs add one     -> "entry <number>"
#include "programs/slownik/tests/sl_fixture.h"

#include "ui/MV_IBOX.h"

#include "platform/testsupport/peer_side.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return testsupport::runPeerLoop(
        argc, argv, 1,
        [](char** args) {
            ib7seam::enable();
            ib7seam::setDefault(IB7_YES);
            return sltest::start(QString::fromLocal8Bit(args[1]));
        },
        [](const QStringList& w) {
            const QString& cmd = w[0];
            if (cmd == QLatin1String("group") && w.size() >= 2) {
                dc7ShowGroup(w[1].toInt());
                forms::testing::settle();
                testsupport::peerSay("shown " + std::to_string(grpCurrent()));
            } else if (cmd == QLatin1String("add") && w.size() >= 2) {
                forms::testing::FormDriver d(dctest::window());
                d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
                forms::testing::settle();
                const int row = dctest::window().DTable1->row();
                dctest::typeInto(row, 6, w.mid(1).join(QLatin1Char(' ')));
                testsupport::peerSay("added " + std::to_string(row));
            } else if (cmd == QLatin1String("write")) {
                testsupport::peerSay(std::string("written ") + (mvtRowsStayPending() ? "1" : "0"));
            } else if (cmd == QLatin1String("hold")) {
                testsupport::peerSay("held " + std::to_string(slow4holdForAdd()));
            } else if (cmd == QLatin1String("release")) {
                slow4releaseAdd();
                testsupport::peerSay("released");
            } else if (cmd == QLatin1String("addentry") && w.size() >= 3) {
                const int n = slow4addEntry(fl4.branchId, w[1].toInt(), w.mid(2).join(QLatin1Char(' ')), QString(),
                                            QString(), QString(), false, QString(), QString());
                testsupport::peerSay("entry " + std::to_string(n));
            } else {
                testsupport::peerSay("unknown");
            }
        });
}
