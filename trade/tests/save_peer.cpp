// A workstation that saves documents, for the save's tests: a process with its own engine
// on the data folder of a test, driven one line at a time on its standard input,
// answering one line on its standard output ("ready" once it has started). Its boxes
// follow SUITE_IB7_SCRIPT / SUITE_IB7_LOG, its kill points SUITE_KILL_POINT; its end
// procedure says "app-end" and ends with code 3.
//
//   save_peer <folder> <station> <user>
//   open                         every table of the engine, TOW_SYS, LOCK, the
//                                valuation and the settlement order, deleted records
//                                hidden as in the documents program -> "opened <1|0>"
//   invoice <lines> <payment> [<auto>]  a new approved invoice V, with the AutoDokument
//                                bits given for it                   -> "saved <result> <rec>"
//   invoices <n> [<payment>]     n new approved invoices of two lines (paid by transfer
//                                unless a payment form is given)     -> "invoices <failures>"
//   draft <lines>                a new invoice V saved, not approved -> "saved <result> <rec>"
//   correct <rec> <qty>          a correction of the invoice, its first line's quantity
//                                the one given, approved             -> "saved <result> <rec>"
//   auto <bits>                  AutoDokument (0 at start)           -> "auto <bits>"
//   receipt <lines>              a new approved goods receipt P      -> "saved <result> <rec>"
//   issue <goods> <qty> <approve> a new goods issue W                -> "saved <result> <rec>"
//   approve <rec> [<payment> [<auto>]]  the document loaded and approved (paid by transfer
//                                unless a payment form is given; with the AutoDokument
//                                bits given for it)                  -> "saved <result> <rec>"
//   transfer <rec>               the transfer out loaded, its transfer in (the id below
//                                it) taken as connected, approved    -> "saved <result> <rec>"
//   relines <rec>                the document loaded, its first line deleted, its second
//                                raised by 1, a line of goods A appended, the lines
//                                renumbered, approved                -> "saved <result> <rec>"
//   delete <rec>                 the document loaded and deleted     -> "deleted <result>"
//   memo <rec> <text>            the document loaded and shown, a note confirmed on it
//                                outside editing                     -> "memo <result>"
//   post <rec>                   the document marked posted as the ledger marks it
//                                                                    -> "posted <result>"
//   lock <table> <rec>           one attempt at the record's lock, let go again at once
//                                                                    -> "locked <result>"
//   check <mask>                 tr4CheckAtStart                     -> "checked <0|1>"
//   history                      historyValues, one value a line, then "history <count>"
//   mixed <n> <seed>             n saves of issues, receipts, approvals and deletes of
//                                goods A: "mixed <failures>"
//   expire <mask>                the sections of the mask (1, 2) that a stopped workstation
//                                left are removed once past their minutes (the clock moved
//                                on), as a waiting workstation does, then let go
//                                                                    -> "expired <removed>"
#define TRADE_PEER
#include "trade/tests/save_scenes.h"
#include "trade/tests/trade_fixture.h"

#include "trade/AP_MEMO.h"
#include "trade/AP_ZAPIS.h"
#include "trade/T3_TAXBOOK.h"
#include "trade/T_TRANS.h"

#include "data/CB_FTEXT.h"

#include <iostream>
#include <random>
#include <string>

using namespace savescene;

namespace {

void say(const std::string& line) { tradetest::peerSay(line); }

std::string num(long v) { return std::to_string(v); }

std::string saved(std::int16_t r) { return "saved " + num(r) + " " + num(OpenDok.recNo); }

} // namespace

int main(int argc, char** argv)
{
    return tradetest::runPeer(
        argc, argv, 3,
        [](char** argv) {
            tradetest::startPeerWorkstation(argv);
            dokSettings.paramProgramu = 0;
            dokSettings.autoDokument = 0; // no partners unless a command asks for them
            dokProgram.curMag = tradetest::ids::magMain;
        },
        [](const QStringList& w) {
            const QString& cmd = w[0];
            if (cmd == "open") {
                bool ok = openTablesWithCheckpoints();
                b4_Enable(1);
                ok = ok && b4_Open() > 0;
                if (ok) {
                    z4hideDeleted(0, 1); // as the documents program does
                    linkCounters();
                    his4LoadFifoLifo();
                    roz4LoadOrder();
                }
                say(std::string("opened ") + (ok ? "1" : "0"));
            } else if (cmd == "invoice" && w.size() >= 3) {
                if (w.size() >= 4) dokSettings.autoDokument = w[3].toInt();
                newDocument("V", tradetest::ids::client);
                for (int i = 1; i <= w[1].toInt(); ++i)
                    addLine(i % 2 == 1 ? tradetest::ids::goodsA : tradetest::ids::goodsB, i % 5 + 1, 0.50);
                say(saved(zap4Save(formOf(w[2].toInt()), true)));
            } else if (cmd == "draft" && w.size() >= 2) {
                newDocument("V", tradetest::ids::client);
                for (int i = 1; i <= w[1].toInt(); ++i) addLine(tradetest::ids::goodsA, i, 0.50);
                say(saved(zap4Save(formOf(payTransfer), false)));
            } else if (cmd == "auto" && w.size() >= 2) {
                dokSettings.autoDokument = w[1].toInt();
                say("auto " + num(dokSettings.autoDokument));
            } else if (cmd == "invoices" && w.size() >= 2) {
                long failures = 0;
                for (int i = 0; i < w[1].toInt(); ++i) {
                    newDocument("V", tradetest::ids::client);
                    addLine(tradetest::ids::goodsA, 1, 0.50);
                    addLine(tradetest::ids::goodsB, 2, 0.20);
                    if (zap4Save(formOf(w.size() >= 3 ? w[2].toInt() : payTransfer), true) != 0) ++failures;
                }
                say("invoices " + num(failures));
            } else if (cmd == "correct" && w.size() >= 3) {
                newCorrection(w[1].toInt(), {w[2].toDouble(), -1});
                say(saved(zap4Save(formOf(payTransfer), true)));
            } else if (cmd == "receipt" && w.size() >= 2) {
                newDocument("P", tradetest::ids::supplier);
                for (int i = 1; i <= w[1].toInt(); ++i) {
                    DokLine& l = addLine(i % 2 == 1 ? tradetest::ids::goodsA : tradetest::ids::goodsB, i + 2, 0.40);
                    l.price2 = amountOf(0.61);
                }
                say(saved(zap4Save(formOf(payTransfer), true)));
            } else if (cmd == "issue" && w.size() >= 4) {
                newDocument("W", tradetest::ids::client);
                addLine(w[1].toInt(), w[2].toDouble(), 0.50);
                say(saved(zap4Save(formOf(payTransfer), w[3].toInt() != 0)));
            } else if (cmd == "approve" && w.size() >= 2) {
                if (w.size() >= 4) dokSettings.autoDokument = w[3].toInt();
                dok__Load(w[1].toInt());
                say(saved(zap4Save(formOf(w.size() >= 3 ? w[2].toInt() : payTransfer), true)));
            } else if (cmd == "transfer" && w.size() >= 2) {
                dok__Load(w[1].toInt());
                OpenDok.IDF2 = OpenDok.IDF - 1;
                OpenDok.connMode = 1;
                OpenDok.srcKind = QStringLiteral("Y");
                OpenDok.connState = QStringLiteral("Z");
                say(saved(zap4Save(formOf(0), true)));
            } else if (cmd == "relines" && w.size() >= 2) {
                dok__Load(w[1].toInt());
                tow__DelLine(1);
                dokLines[2].qty += amountOf(1);
                addLine(tradetest::ids::goodsA, 2, 0.40).price2 = amountOf(0.61);
                tow__Renumber(false);
                say(saved(zap4Save(formOf(payTransfer), true)));
            } else if (cmd == "delete" && w.size() >= 2) {
                dok__Load(w[1].toInt());
                say("deleted " + num(zap4Delete()));
            } else if (cmd == "memo" && w.size() >= 3) {
                dok__Load(w[1].toInt());
                say("memo " + num(memo4Confirm(w.mid(2).join(QLatin1Char(' ')))));
            } else if (cmd == "post" && w.size() >= 2) {
                // Inside the ledger's journal, as its posting marks documents.
                std::int16_t r = tr4Begin(2, QStringLiteral("Księgowanie"));
                if (r == 0) r = z4go(hDokument, w[1].toInt());
                if (r == 0) r = tb4MarkPosted(true, true);
                if (tr4InJournal()) tr4Commit();
                z4unlock(hDokument);
                say("posted " + num(r));
            } else if (cmd == "lock" && w.size() >= 3) {
                const dbHndl h = z4findTable(w[1]);
                std::int16_t r = z4go(h, w[2].toInt());
                if (r == 0) r = z4lockCurrent(h);
                if (r == 0) z4unlock(h);
                say("locked " + num(r));
            } else if (cmd == "expire" && w.size() >= 2) {
                say("expired " + num(tradetest::expireSections(w[1].toInt())));
            } else if (cmd == "check" && w.size() >= 2) {
                say(std::string("checked ") + (tr4CheckAtStart(w[1].toInt()) ? "1" : "0"));
            } else if (cmd == "history") {
                const QStringList values = historyValues();
                for (const QString& v : values) say(v.toStdString());
                say("history " + num(values.size()));
            } else if (cmd == "mixed" && w.size() >= 3) {
                // Issues and receipts of goods A, some saved first and approved later, some
                // deleted again; the test's model follows the same seed.
                std::mt19937 rnd(static_cast<unsigned>(w[2].toInt()));
                long failures = 0;
                std::vector<std::int32_t> open;
                for (int i = 0; i < w[1].toInt(); ++i) {
                    const int op = static_cast<int>(rnd() % 4);
                    const int qty = static_cast<int>(rnd() % 5) + 1;
                    std::int16_t r = 0;
                    if (op == 0 || op == 1) {
                        newDocument(op == 0 ? "W" : "P", op == 0 ? tradetest::ids::client : tradetest::ids::supplier);
                        // Receipts settled after sale: no purchase document comes with them.
                        if (op == 1) OpenDok.rozlCode = QStringLiteral("F0");
                        addLine(tradetest::ids::goodsA, qty, 0.50);
                        r = zap4Save(formOf(payTransfer), true);
                        if (r == 0) open.push_back(OpenDok.recNo);
                    } else if (op == 2) {
                        newDocument("W", tradetest::ids::client);
                        addLine(tradetest::ids::goodsA, qty, 0.50);
                        r = zap4Save(formOf(payTransfer), false);
                        if (r == 0) {
                            dokLines[1].qty = amountOf(qty + 1);
                            r = zap4Save(formOf(payTransfer), true);
                            if (r == 0) open.push_back(OpenDok.recNo);
                        }
                    } else if (!open.empty()) {
                        const std::size_t pick = rnd() % open.size();
                        dok__Load(open[pick]);
                        r = zap4Delete();
                        open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
                    }
                    if (r != 0) ++failures;
                }
                say("mixed " + num(failures));
            } else {
                say("unknown");
            }
        });
}
