// A workstation that posts documents into the ledger, for the ledger's tests: a process
// with its own engine on the data folder of a test, driven one line at a time on its
// standard input, answering one line on its standard output ("ready" once it has
// started). Its boxes follow SUITE_IB7_SCRIPT / SUITE_IB7_LOG, its kill points
// SUITE_KILL_POINT; its end procedure says "app-end" and ends with code 3.
//
//   tax_peer <folder> <station> <user>
//   open                    KPiR, the engine's tables, LOCK, the company  -> "opened <1|0>"
//   check <mask>            tr4CheckAtStart                               -> "checked <0|1>"
//   post <rec> ...          the documents in one operation (tb4PostDocuments)
//                                                     -> "posted <result> <posted> <refused>"
//   each <from> <to>        documents from..to, one operation each, begun again while
//                           the section is held elsewhere                 -> "each <failures>"
//   begin                   tb4BeginPosting (one entry)                   -> "begun <result>"
//   end                     tb4EndPosting                                 -> "ended <result>"
//   sums <year> <months>    the month rows of the year's first months made -> "sums <made>"
//   open-month <month>      tb4OpenMonth without the question            -> "month <result>"
//   close <month>           tb4CloseMonthData                            -> "closed <result>"
#define TRADE_PEER
#include "trade/tests/taxbook_fixture.h"

#include "trade/T_TRANS.h"

#include <iostream>
#include <string>

namespace {

void say(const std::string& line) { tradetest::peerSay(line); }

std::string num(long v) { return std::to_string(v); }

} // namespace

int main(int argc, char** argv)
{
    return tradetest::runPeer(argc, argv, 3, tradetest::startPeerWorkstation, [](const QStringList& w) {
        const QString& cmd = w[0];
        if (cmd == "open") {
            const bool ok = taxtest::openLedgerTables();
            if (ok) taxtest::loadLedgerSettings();
            say(std::string("opened ") + (ok ? "1" : "0"));
        } else if (cmd == "check" && w.size() >= 2) {
            say(std::string("checked ") + (tr4CheckAtStart(w[1].toInt()) ? "1" : "0"));
        } else if (cmd == "post") {
            std::vector<std::int32_t> recs;
            for (qsizetype i = 1; i < w.size(); ++i) recs.push_back(w[i].toInt());
            const tb4PostResult r = tb4PostDocuments(tb4Company, recs, true);
            say("posted " + num(r.result) + " " + num(r.posted) + " " + num(r.refused));
        } else if (cmd == "each" && w.size() >= 3) {
            long failures = 0;
            for (std::int32_t rec = w[1].toInt(); rec <= w[2].toInt(); ++rec) {
                if (tb4BeginPosting(false) != 0) {
                    ++failures;
                    continue;
                }
                const std::int16_t r = tb4PostDocument(tb4Company, rec);
                if (tb4EndPosting(r != TB4_FAILED) != 0 || r != 0) ++failures;
            }
            say("each " + num(failures));
        } else if (cmd == "begin") {
            say("begun " + num(tb4BeginPosting(false)));
        } else if (cmd == "end") {
            say("ended " + num(tb4EndPosting()));
        } else if (cmd == "sums" && w.size() >= 3) {
            long made = 0;
            for (int m = 1; m <= w[2].toInt(); ++m)
                if (tb4SumsRow(tb4Company, w[1] + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + "01", 0, true)
                    > 0)
                    ++made;
            say("sums " + num(made));
        } else if (cmd == "open-month" && w.size() >= 2) {
            say("month " + num(tb4OpenMonth(tb4Company, w[1], false)));
        } else if (cmd == "close" && w.size() >= 2) {
            say("closed " + num(tb4CloseMonthData(tb4Company, w[1])));
        } else {
            say("unknown");
        }
    });
}
