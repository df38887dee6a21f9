// A workstation that saves settlements, for the save's tests: a process with its own engine
// on the data folder of a test, driven one line at a time on its standard input, answering
// one line on its standard output ("ready" once it has started). Its boxes follow
// SUITE_IB7_SCRIPT / SUITE_IB7_LOG, its kill points SUITE_KILL_POINT.
//
//   roz_peer <folder> <station> <user>
//   open                               the tables, LOCK and the id counter -> "opened <1|0>"
//   prepare <supplier> <group> <date> [<qty>]  the supplier's lots proposed (every line's
//                                      quantity the one given), kept       -> "prepared <lines>"
//   correct <idr> <date> <lp> <diff>   a correction of settlement idr, line lp's
//                                      difference the one given, kept      -> "corrected <lines>"
//   save                               the kept settlement saved           -> "saved <result> <idr> <number>"
//   rounds <n> <supplier> <group> <date>  n times prepared and saved       -> "rounds <saved> <refused>"
//   gendost <idr> <number> <date>      the supplier's document of settlement idr, issued and
//                                      due on the date                     -> "gendost <result>"

#define TRADE_PEER
#include "programs/Rozlicz/AP_INIT.h"
#include "programs/Rozlicz/RozDost.h"
#include "programs/Rozlicz/RozSave.h"

#include "trade/tests/trade_fixture.h"

#include "data/CB_LOCKS.h"
#include "data/CB_USER.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4FLD.h"
#include "data/T3_DBF_R.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    RozSave kept;
    const auto result = [](std::int16_t r, const RozSave& s) {
        return "saved " + std::to_string(r) + " " + std::to_string(s.idr) + " " + s.number.toStdString();
    };
    return tradetest::runPeer(argc, argv, 3, tradetest::startPeerWorkstation, [&](const QStringList& w) {
        const QString& cmd = w[0];
        if (cmd == "open") {
            bool ok = tradetest::openTablesWith(
                {[] { return dbf4openRozlicz(hRozlicz, 0); }, [] { return dbf4openTowRoz(hTowRoz, 0); }});
            b4_Enable(1);
            ok = ok && b4_Open() > 0;
            if (ok) u4setCounter(hRozlicz, 2, QStringLiteral("RzIDR"));
            if (ok) u4setCounter(hDokument, 2, QStringLiteral("DokIDF"));
            tradetest::peerSay(std::string("opened ") + (ok ? "1" : "0"));
        } else if (cmd == "prepare" && w.size() >= 4) {
            kept = roz__SaveFromLots(fl4.branchId, w[1].toInt(), w[2].toInt(), w[3]);
            if (w.size() >= 5)
                for (RozSaveLine& l : kept.lines) l.qty = Money::fromText(w[4]).value_or(Money());
            tradetest::peerSay("prepared " + std::to_string(kept.lines.size()));
        } else if (cmd == "correct" && w.size() >= 5) {
            kept = roz__CorrectionOf(fl4.branchId, w[1].toInt(), w[2]);
            const qsizetype lp = w[3].toInt();
            if (lp >= 1 && lp <= qsizetype(kept.lines.size()))
                kept.lines[std::size_t(lp - 1)].qty = Money::fromText(w[4]).value_or(Money());
            tradetest::peerSay("corrected " + std::to_string(kept.lines.size()));
        } else if (cmd == "save") {
            RozSave s = kept;
            const std::int16_t r = roz__Save(s);
            tradetest::peerSay(result(r, s));
        } else if (cmd == "rounds" && w.size() >= 5) {
            int saved = 0, refused = 0;
            for (int i = 0; i < w[1].toInt(); ++i) {
                RozSave s = roz__SaveFromLots(fl4.branchId, w[2].toInt(), w[3].toInt(), w[4]);
                (roz__Save(s) == ROZ_SAVED ? saved : refused)++;
            }
            tradetest::peerSay("rounds " + std::to_string(saved) + " " + std::to_string(refused));
        } else if (cmd == "gendost" && w.size() >= 4) {
            std::int32_t rec = 0;
            for (std::int32_t r = 1; r <= z4recCount(hRozlicz) && rec == 0; ++r)
                if (z4go(hRozlicz, r) == 0 && z4readLong(hRozlicz, 2) == w[1].toInt()) rec = r;
            tradetest::peerSay("gendost " + std::to_string(roz__WriteSupplierDoc(rec, w[2], w[3], w[3])));
        } else {
            tradetest::peerSay("unknown");
        }
    });
}
