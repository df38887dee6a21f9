// A workstation that saves cash documents or moves along the main window's rows, for the
// tests of the payments program and of its peers: a process with its own engine on the data
// folder of a test, driven one line at a time on its standard input, answering one line on
// its standard output ("ready" once it has started). Its boxes follow SUITE_IB7_SCRIPT /
// SUITE_IB7_LOG, its kill points SUITE_KILL_POINT.
//
//   kasa_peer <folder> <station> <user>
//   open                        the tables, the cash numbers' counter      -> "opened <1|0>"
//   check <mask>                tr4CheckAtStart                            -> "checked <0|1>"
//   save <rec> <kind> <contractor> <account> <sum> <idf>=<pay>[/<line>/<before>] ...
//                               one document (kind "-" blank; a saved one keeps its number)
//                                                              -> "saved <result> <rec> <number>"
//   hold <idf>                  the paid document's record locked          -> "held <0|1>"
//   many <n> <contractor> <account> <idf> <pay>
//                               n new KP of one line each                  -> "many <failures>"
//   expire <mask>               the sections of the mask a stopped workstation left taken
//                               over once past their minutes, then let go  -> "expired <moves>"
//   day <yyyymmdd>              the cash state of the user's station that day, as its window
//                               sums it                      -> "day <state> <KP count> <KW count>"
//   correct <yyyymmdd> <amount> a correction of the user's station that day  -> "corrected <0|1>"
//   window                      the program's tables, declarations and main window as its
//                               start makes them, its hook in place           -> "window <0|1>"
//   down <n>                    the first row of the main window clicked, n times Down, the
//                               clock past the announcement's delay: what the announcement
//                               sent to the contractors program once both peers were told
//                                                                         -> "announced <text>"
#define TRADE_PEER
#include "programs/Kasa/KAS_SAVE.h"
#include "programs/Kasa/KasState.h"

#include "programs/Kasa/AP_INIT.h"
#include "programs/Kasa/tests/kasa_window.h"

#include "uiext/MV_INI.h"

#include "trade/T3_NAL.h"
#include "trade/T_TRANS.h"
#include "trade/kasfields.h"
#include "trade/AP_ZAPIS.h"
#include "trade/tests/trade_fixture.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "platform/system/sysclock.h"

#include <iostream>
#include <string>

namespace {

void say(const std::string& line) { tradetest::peerSay(line); }

Money amount(const QString& text) { return Money::fromText(text).value_or(Money()); }

KasSave document(const QStringList& w, int first)
{
    KasSave s;
    s.branch = fl4.branchId;
    s.headerRec = w[first].toInt();
    // A saved document comes with its number, as the editor shows it.
    if (s.headerRec > 0 && z4go(hKasa, s.headerRec) == 0) s.number = z4readStr(hKasa, F_KS_NUMER);
    s.kind = w[first + 1] == QLatin1String("-") ? QString() : w[first + 1];
    s.contractor = w[first + 2].toInt();
    s.account = w[first + 3].toInt();
    s.sum = amount(w[first + 4]);
    s.station = dok__CashDesk(a4User.USERNAME);
    s.date = fm4today();
    for (qsizetype i = first + 5; i < w.size(); ++i) {
        const QStringList pay = w[i].split(QLatin1Char('='));
        const QStringList parts = pay.value(1).split(QLatin1Char('/'));
        KasSaveLine l;
        l.idf = pay[0].toInt();
        l.rdok = QStringLiteral("F");
        l.payment = amount(parts[0]);
        l.rec = parts.value(1).toInt();
        l.before = amount(parts.value(2, QStringLiteral("0")));
        s.lines.push_back(l);
    }
    return s;
}

bool window()
{
    kasInstall([] {
        say("app-end");
        std::_Exit(3);
    });
    b4_Enable(-1);
    for (int pass = 0; kas_OpenTables() != 0; ++pass)
        if (pass > 60) return false;
    slow4fillDefaults();
    nal4Init();
    return kastest::showMainWindow();
}

QString down(int n)
{
    forms::testing::FormDriver d(*kasWindow());
    const qsizetype before = kasseam::trace().size();
    kastest::clickFirstRow(d);
    for (int i = 0; i < n; ++i) d.key(Qt::Key_Down);
    sysclock::advanceMs(ini7prefs().sendDelay + 50);
    // The contractors program is told first, the receivables program after it, both within
    // the timer's one action.
    QString told;
    forms::testing::waitUntil(
        [&] {
            const QStringList& t = kasseam::trace();
            bool both = false;
            for (qsizetype i = before; i < t.size(); ++i) {
                if (t[i].startsWith(QStringLiteral("sent OSOBY "))) told = t[i].mid(11);
                if (t[i].startsWith(QStringLiteral("sent DUESBOOK "))) both = true;
            }
            return both;
        },
        60000);
    return told;
}

} // namespace

int main(int argc, char** argv)
{
    return tradetest::runPeer(argc, argv, 3, tradetest::startPeerWorkstation, [](const QStringList& w) {
        const QString& cmd = w[0];
        if (cmd == "open") {
            b4_Enable(-1);
            const bool ok = tradetest::openTables() && b4_Open() > 0;
            if (ok) {
                u4setCounter(hKasa, F_KS_IDKP, QStringLiteral("KASIDKP"));
                slow4reload();
            }
            say(std::string("opened ") + (ok ? "1" : "0"));
        } else if (cmd == "check" && w.size() >= 2) {
            say(std::string("checked ") + (tr4CheckAtStart(w[1].toInt()) ? "1" : "0"));
        } else if (cmd == "save" && w.size() >= 6) {
            KasSave s = document(w, 1);
            const std::int16_t r = kas__Save(s);
            say("saved " + std::to_string(r) + " " + std::to_string(s.headerRec) + " " + s.number.toStdString());
        } else if (cmd == "hold" && w.size() >= 2) {
            const bool found = z4seek(hDokument, QStringLiteral("DokIdf"),
                                      dbf4keyDokIDF(fl4.branchId, w[1].toInt(), QStringLiteral("F")))
                == 0;
            say(std::string("held ") + (found && z4lock(hDokument, z4recNo(hDokument)) == 0 ? "1" : "0"));
        } else if (cmd == "many" && w.size() >= 6) {
            long failures = 0;
            for (int i = 0; i < w[1].toInt(); ++i) {
                KasSave s = document(
                    {QStringLiteral("0"), QStringLiteral("K+N"), w[2], w[3], w[5], w[4] + QLatin1Char('=') + w[5]}, 0);
                if (kas__Save(s) != KAS_SAVED) ++failures;
            }
            say("many " + std::to_string(failures));
        } else if (cmd == "expire" && w.size() >= 2) {
            say("expired " + std::to_string(tradetest::expireSections(w[1].toInt())));
        } else if (cmd == "day" && w.size() >= 2) {
            const KasDaySums d = kas__SumDay(fl4.branchId, dok__CashDesk(a4User.USERNAME), w[1]);
            say("day " + d.state().toText().toStdString() + " " + std::to_string(d.kpCount) + " "
                + std::to_string(d.kwCount));
        } else if (cmd == "correct" && w.size() >= 3) {
            const int r = kas__AppendCorrection(w[1], dok__CashDesk(a4User.USERNAME), amount(w[2]),
                                                QStringLiteral("Korekta kasy"));
            say("corrected " + std::to_string(r));
        } else if (cmd == "window") {
            say(std::string("window ") + (window() ? "1" : "0"));
        } else if (cmd == "down" && w.size() >= 2) {
            say("announced " + down(w[1].toInt()).toStdString());
        } else {
            say("unknown");
        }
    });
}
