// A second workstation's dictionary program, for the dictionary program's tests: the
// program started offscreen on the program folder of a test, its grid worked as a person
// works it, driven one line at a time on its standard input and answering one line on its
// standard output ("ready" once it runs). Its boxes are answered OK.
//
//   taxwords_peer <program folder>
//   type <nr> <field> <text>    entry nr's cell typed, the row not left       -> "typed <row>"
//   add <text>                  F4 and the name typed, the row not left       -> "added <row>"
//   write                       the pending rows written                      -> "written <1 pending|0>"
//   refresh                     the grid read again from the table            -> "refreshed"
//   cell <nr> <field>           the grid's text of entry nr                   -> "cell <text>"
#include "programs/taxwords/tests/tw_fixture.h"

#include "ui/MV_IBOX.h"

#include "platform/testsupport/peer_side.h"

#include <QApplication>

#include <string>

namespace {

// The first edit of a run stops at its warning: the cell is typed again after it.
void typeOnce(int row, int field, const QString& text)
{
    const size_t before = ib7seam::boxes().size();
    twtest::typeInto(row, field, text);
    if (ib7seam::boxes().size() > before) twtest::typeInto(row, field, text);
}

} // namespace

int main(int argc, char** argv)
{
    return testsupport::runPeerLoop(
        argc, argv, 1,
        [](char** args) {
            ib7seam::enable();
            ib7seam::setDefault(IB7_OK);
            return twtest::start(QString::fromLocal8Bit(args[1]));
        },
        [](const QStringList& w) {
            const QString& cmd = w[0];
            if (cmd == QLatin1String("type") && w.size() >= 4) {
                const int row = twtest::rowOf(w[1].toInt());
                if (row > 0) typeOnce(row, w[2].toInt(), w.mid(3).join(QLatin1Char(' ')));
                testsupport::peerSay("typed " + std::to_string(row));
            } else if (cmd == QLatin1String("add") && w.size() >= 2) {
                forms::testing::FormDriver d(twtest::window());
                d.key(QStringLiteral("DTable"), 1, Qt::Key_F4);
                forms::testing::settle();
                const int row = twtest::window().DTable1->row();
                typeOnce(row, 6, w.mid(1).join(QLatin1Char(' ')));
                testsupport::peerSay("added " + std::to_string(row));
            } else if (cmd == QLatin1String("write")) {
                testsupport::peerSay(std::string("written ") + (mvtRowsStayPending() ? "1" : "0"));
            } else if (cmd == QLatin1String("refresh")) {
                g4refresh(dc7Table);
                forms::testing::settle();
                testsupport::peerSay("refreshed");
            } else if (cmd == QLatin1String("cell") && w.size() >= 3) {
                testsupport::peerSay("cell "
                                     + twtest::cellText(twtest::rowOf(w[1].toInt()), w[2].toInt()).toStdString());
            } else {
                testsupport::peerSay("unknown");
            }
        });
}
