// Another workstation for the engine's tests: a process with its own engine on the data
// folder of a test, driven one line at a time on its standard input, answering one line
// on its standard output ("ready" once it has started).
//
//   trade_peer <folder> <station> [<index folder>]
//   (the index folder, when given, is an installation's own; else the data folder's)
//   open                   the engine's tables         -> "opened <1|0>"
//   mag-open               MAGAZYNY alone              -> "mag-opened <1|0>"
//   mag-init               mag4InitTable               -> "mag-init <result>"
//   mag-init-held          the same, held where it found the records missing: "held",
//                          then on to the end once a line "go" comes
//   firm-init-held         firm4InitTable, held where it found FIRMY empty: "held",
//                          then on once a line "go" comes -> "firm-init <records>"
//   mag-touch              mag4Touch                   -> "touched <result>"
//   mag-rename <idm> <n>   renames a warehouse         -> "renamed <result>"
//   lock <table> <rec>     z4lockCurrent on the record -> "locked <result>"
//   lock-file <table>      z4lockFile, one attempt      -> "file-locked <result>"
//   unlock                 z4unlockAll                 -> "unlocked"
//   dict-text <g> <n> <f> <text>  a text of a dictionary entry (group, number, field)
//                                                      -> "dict <result>"
//   check <rec> <text>     a save of DOKUMENT's record: CHECK written under its lock
//                                                      -> "checked <result>"
//   ids <n>                links DOKUMENT's counter, takes n ids: one line each, "done"
//   hold <mask> <user>     b4_BeginSet                 -> "taken <result>"
//   end                    b4_EndSet(-1)               -> "ended <mask>"
//   stan-change <n> <w> <g>  n changes of +1 by tm4ChangeStan, each tried again until it
//                          goes through: "refused" at the first refusal, then
//                          "changed <refusals>"
//   stan-add <w> <g> <d>   one tm4ChangeStan of d      -> "added <result>"
//   stan-hold              tm4SetLocked(on)            -> "held <result>"
//   stan-release           tm4SetLocked(off)           -> "released <result>"
//   hold-file <path>       opens the table file and keeps it open -> "held <1|0>"
//   goods-name <rec> <name...>  a goods item's NAZWA written under its lock
//                                                      -> "named <result>"
//   goods-read <rec>       the goods item's NAZWA as stored now -> "name <text>"
//   goods-add <id> <name...>  a new goods item (number "P<id>")  -> "goods-added <rec>"
//   thtmp-create           dbf4createThTmp, the list closed again -> "thtmp <1|0>"
//   rabat <rec> <value>    RABAT of a discount pair written under its lock -> "rabat <result>"
#define TRADE_PEER
#include "trade/tests/trade_fixture.h"

#include "trade/T3_FIRMY.h"
#include "trade/T3_TM.h"

#include "data/CB_FTEXT.h"
#include "data/dictionary.h"
#include "platform/system/sysclock.h"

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
            registerProgram([](int16&, int16&, int16&, int16& r) { r = 0; }, [] { std::_Exit(3); });
            ib7seam::enable();
            ib7seam::setDefault(IB7_OK);
            a4setAllRights();
            tradetest::startWorkstation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
            // argv ends with a null pointer: a third argument names the installation's indexes.
            if (argv[3]) fl4.indexFolder = QDir(QString::fromLocal8Bit(argv[3])).absolutePath() + "\\";
        },
        [](const QStringList& w) {
            const QString& cmd = w[0];
            if (cmd == "open") {
                say(std::string("opened ") + (tradetest::openTables() ? "1" : "0"));
            } else if (cmd == "mag-open") {
                const dbHndl h = tradetest::openInPasses([] { return dbf4openMagazyny(hMagazyny, 0); });
                say(std::string("mag-opened ") + (h ? "1" : "0"));
            } else if (cmd == "mag-init" || cmd == "mag-init-held") {
                if (cmd == "mag-init-held")
                    mag4setInitObserver([] {
                        say("held");
                        std::string go;
                        std::getline(std::cin, go);
                    });
                say("mag-init " + std::to_string(mag4InitTable()));
                mag4setInitObserver(nullptr);
            } else if (cmd == "firm-init-held") {
                firm4setInitObserver([] {
                    say("held");
                    std::string go;
                    std::getline(std::cin, go);
                });
                firm4InitTable();
                firm4setInitObserver(nullptr);
                say("firm-init " + std::to_string(z4recCount(hFirmy)));
            } else if (cmd == "mag-touch") {
                say("touched " + std::to_string(mag4Touch()));
            } else if (cmd == "mag-rename" && w.size() >= 3) {
                std::int16_t r = z4seek(hMagazyny, QStringLiteral("MgIDM"), dbf4keyMgIDM(fl4.branchId, w[1].toInt()));
                if (r == 0) r = z4lockCurrent(hMagazyny);
                if (r == 0) {
                    z4writeStr(w.mid(2).join(' '), hMagazyny, 4);
                    r = z4flush(hMagazyny);
                }
                say("renamed " + std::to_string(r));
            } else if (cmd == "lock" && w.size() >= 3) {
                // One attempt: a record the test holds is refused at once.
                const dbHndl h = z4findTable(w[1]);
                std::int16_t r = z4go(h, w[2].toInt());
                if (r == 0) r = z4lockCurrent(h);
                say("locked " + std::to_string(r));
            } else if (cmd == "lock-file" && w.size() >= 2) {
                const dbHndl h = z4findTable(w[1]);
                say("file-locked " + std::to_string(z4lockFile(h)));
            } else if (cmd == "check" && w.size() >= 3) {
                std::int16_t r = z4go(hDokument, w[1].toInt());
                if (r == 0) r = z4lockCurrent(hDokument);
                if (r == 0) {
                    z4writeChars(w[2], hDokument, 30);
                    r = z4flush(hDokument);
                }
                say("checked " + std::to_string(r));
            } else if (cmd == "dict-text" && w.size() >= 5) {
                say("dict "
                    + std::to_string(slow4setText(w[4], fl4.branchId, w[1].toInt(), w[2].toInt(), w[3].toInt())));
            } else if (cmd == "goods-name" && w.size() >= 3) {
                std::int16_t r = z4go(hTowHurt, w[1].toInt());
                if (r == 0) r = z4lockCurrent(hTowHurt);
                if (r == 0) {
                    z4writeStr(w.mid(2).join(QLatin1Char(' ')), hTowHurt, 4);
                    r = z4flush(hTowHurt);
                    z4unlockAll();
                }
                say("named " + std::to_string(r));
            } else if (cmd == "rabat" && w.size() >= 3) {
                std::int16_t r = z4go(hRabaty, w[1].toInt());
                if (r == 0) r = z4lockCurrent(hRabaty);
                if (r == 0) {
                    z4writeDouble(w[2].toDouble(), hRabaty, 4);
                    r = z4flush(hRabaty);
                    z4unlockAll();
                }
                say("rabat " + std::to_string(r));
            } else if (cmd == "goods-read" && w.size() >= 2) {
                z4go(hTowHurt, w[1].toInt());
                s4RereadRecord(hTowHurt);
                say("name " + z4readStr(hTowHurt, 4).toStdString());
            } else if (cmd == "unlock") {
                z4unlockAll();
                say("unlocked");
            } else if (cmd == "ids" && w.size() >= 2) {
                u4setCounter(hDokument, 2, QStringLiteral("DokIDF"));
                for (int i = 0; i < w[1].toInt(); ++i) say(std::to_string(c4NextCounter(hDokument, 1)));
                say("done");
            } else if (cmd == "hold" && w.size() >= 3) {
                b4_Enable(1);
                b4_Open();
                std::int16_t minutes = 5;
                QString user = w[2], station = fl4.workstation;
                say("taken "
                    + std::to_string(b4_BeginSet(w[1].toInt(), minutes, user, station, QStringLiteral("Zapis"))));
            } else if (cmd == "goods-add" && w.size() >= 3) {
                const std::int32_t rec
                    = tradetest::append(hTowHurt,
                                        {{"IDLAN", fl4.branchId},
                                         {"IDT", QStringLiteral("%1").arg(w[1].toInt(), 7, 10, QLatin1Char('0'))},
                                         {"NRT", QStringLiteral("P") + w[1]},
                                         {"NAZWA", w.mid(2).join(' ')}});
                z4flush(hTowHurt);
                say("goods-added " + std::to_string(rec));
            } else if (cmd == "thtmp-create") {
                const dbHndl h = dbf4createThTmp(QStringLiteral("THTMP"));
                if (h) fl4close(hThTmp);
                say(std::string("thtmp ") + (h ? "1" : "0"));
            } else if (cmd == "hold-file" && w.size() >= 2) {
                static DATA4* heldFile = nullptr;
                heldFile = cb::d4open(dbEngine, w[1]);
                say(std::string("held ") + (heldFile ? "1" : "0"));
            } else if (cmd == "end") {
                say("ended " + std::to_string(b4_EndSet(-1)));
            } else if (cmd == "stan-change" && w.size() >= 4) {
                // Refused attempts cost no real time: the engine's pause is cut and the
                // back-off runs on the frozen clock.
                sysclock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
                cb::code4lockDelay(dbEngine, 1);
                long refusals = 0;
                for (int done = 0; done < w[1].toInt();) {
                    if (tm4ChangeStan(QString(), w[2].toInt(), w[3].toInt(), Money::fromWhole(1), Money::fromWhole(1))
                        == 0) {
                        ++done;
                    } else if (refusals++ == 0) {
                        say("refused");
                    }
                }
                say("changed " + std::to_string(refusals));
            } else if (cmd == "stan-add" && w.size() >= 4) {
                const Money d = Money::fromWhole(w[3].toInt());
                say("added " + std::to_string(tm4ChangeStan(QString(), w[1].toInt(), w[2].toInt(), d, d)));
            } else if (cmd == "stan-hold") {
                cb::code4lockDelay(dbEngine, 1);
                say("held " + std::to_string(tm4SetLocked(true)));
            } else if (cmd == "kpl-write" && w.size() >= 5) {
                // A component written into a record this station holds (or locks now), the
                // lock released.
                const std::int32_t rec = w[1].toInt();
                std::int16_t r = z4go(hTowKpl, rec);
                if (r == 0) r = z4lockCurrent(hTowKpl);
                if (r == 0) {
                    z4writeStr(fl4.branchId, hTowKpl, 1);
                    z4writeLong(w[2].toInt(), hTowKpl, z4fieldNumber(hTowKpl, QStringLiteral("IDT")));
                    z4writeLong(w[3].toInt(), hTowKpl, z4fieldNumber(hTowKpl, QStringLiteral("IDTK")));
                    z4writeDouble(w[4].toDouble(), hTowKpl, z4fieldNumber(hTowKpl, QStringLiteral("ILOSC")));
                    r = z4flush(hTowKpl);
                }
                z4unlockAll();
                say("kpl-written " + std::to_string(r));
            } else if (cmd == "stan-release") {
                say("released " + std::to_string(tm4SetLocked(false)));
            } else {
                say("unknown");
            }
        },
        [] {
            b4_EndSet(-1);
            fl4closeAll();
        });
}
