// A workstation that saves under the undo journal and numbers documents, for the
// journal's and the numbering's tests: a process
// with its own engine on the data folder of a test, driven one line at a time on its
// standard input, answering one line on its standard output ("ready" once it has
// started). Its boxes follow SUITE_IB7_SCRIPT / SUITE_IB7_LOG, its kill points
// SUITE_KILL_POINT; its end procedure says "app-end" and ends with code 3; the journal's
// data events are said as "event <code> <table> <record> <removal>".
//
//   journal_peer <folder> <station> <user>
//   open                           the tables a save journals, LOCK    -> "opened <1|0>"
//   begin <mask> <description>     tr4Begin                            -> "begun <result>"
//   section <bit>                  takes the section and journals it   -> "section <result>"
//   change <table> <rec> <values>  tr4LogRec, then the record written  -> "changed <result>"
//   delete <table> <rec>           tr4LogRec, then the record deleted  -> "deleted <result>"
//   add <table> <values>           an append through tr4Append         -> "added <record>"
//   commit                         tr4Commit                           -> "committed <result>"
//   check <mask>                   tr4CheckAtStart                     -> "checked <0|1>"
//   lock <table> <rec>             one attempt at the record's lock    -> "locked <result>"
//   hold <bit>                     takes a section                     -> "taken <result>"
//   end                            ends every section                  -> "ended <mask>"
//   open-all                       every table of the engine, LOCK     -> "opened <1|0>"
//   number-docs <kind> <warehouse> <date> <n>
//                                  n documents numbered and appended, each under the
//                                  documents section: "n <number> <NUMWEW>" each, "done"
//   number-cash <sign> <date> <n>  the same for cash documents under the cash section
//   walk <table> <tag> <most>      the table walked in the tag's order from its first
//                                  record, the key asked at each, at most <most> steps
//                                                                      -> "walked <records>"
// <values> are "FIELD=value" items separated by "|"; a numeric field takes the value as
// a number. Every data write of the session is counted: the kill points "write-before"
// and "write-after" are passed around it.
#define TRADE_PEER
#include "trade/tests/trade_fixture.h"

#include "trade/T_NUMDOK.h"
#include "trade/T_NUMKAS.h"
#include "trade/T_TRANS.h"
#include "data/killpoint.h"

#include "data/CB_FTEXT.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string& line)
{
    const std::string text = line + "\n";
    (void)!::write(1, text.data(), text.size());
}

std::string num(int v) { return std::to_string(v); }

int g_writes = 0;

// Writes the values into the current record buffer of h.
void putValues(dbHndl h, const QString& values)
{
    for (const QString& item : values.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString name = item.left(eq);
        const QString value = item.mid(eq + 1);
        const std::int16_t n = z4fieldNumber(h, name);
        if (n <= 0) continue;
        if (dbFldKind(h, n).startsWith(QLatin1Char('N')))
            z4writeDouble(value.toDouble(), h, n);
        else if (dbFldKind(h, n).startsWith(QLatin1Char('D')))
            z4writeDate(value, h, n);
        else
            z4writeStr(value, h, n);
    }
}

// The record written, with the kill points around it.
std::int16_t writeRecord(dbHndl h)
{
    ++g_writes;
    killpoint::reached("write-before", g_writes);
    const std::int16_t r = z4flushRec(h);
    killpoint::reached("write-after", g_writes);
    return r;
}

// Takes a section, trying again while another workstation holds it.
bool takeSection(std::int32_t bit)
{
    for (int attempt = 0; attempt < 200000; ++attempt) {
        std::int16_t minutes = 12;
        QString user = a4User.USERNAME, station = fl4.workstation;
        if (b4_BeginSet(bit, minutes, user, station, QStringLiteral("Numeracja")) == 0) return true;
        ::usleep(1000);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    registerProgram(
        [](int16& code, int16&, int16& handle, int16& r) {
            r = 0;
            if (code == EVNT_JOURNAL_UNDO || code == EVNT_JOURNAL_DONE)
                say("event " + num(code) + " " + dbTableName(handle).toStdString() + " " + num(evntL[0]) + " "
                    + num(evntI[0]));
        },
        [] {
            say("app-end");
            std::_Exit(3);
        });
    a4setAllRights();
    tradetest::startWorkstation(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    a4User.USERNAME = QString::fromLocal8Bit(argv[3]);
    a4User.USERFULLNAME = a4User.USERNAME + QStringLiteral(" (pełna nazwa)");
    say("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line);
        const QStringList w = text.split(' ', Qt::SkipEmptyParts);
        if (w.isEmpty()) continue;
        const QString& cmd = w[0];
        if (cmd == "open") {
            // The tables a save journals, each made ready alone first, as the start does.
            dbHndl (*const opens[])(dbHndl&, int)
                = {dbf4openOsoby, dbf4openDokument, dbf4openTowDok, dbf4openTowPz, dbf4openKasa};
            dbHndl* const handles[] = {&hOsoby, &hDokument, &hTowDok, &hTowPz, &hKasa};
            bool ok = true;
            for (int i = 0; i < 5 && ok; ++i)
                ok = tradetest::openInPasses([&] { return opens[i](*handles[i], 0); }) != 0;
            b4_Enable(1);
            ok = ok && b4_Open() > 0;
            say(std::string("opened ") + (ok ? "1" : "0"));
        } else if (cmd == "begin" && w.size() >= 3) {
            say("begun " + num(tr4Begin(w[1].toInt(), text.section(' ', 2))));
        } else if ((cmd == "section" || cmd == "hold") && w.size() >= 2) {
            std::int16_t minutes = 12;
            QString user = a4User.USERNAME, station = fl4.workstation;
            std::int16_t r = b4_BeginSet(w[1].toInt(), minutes, user, station, QStringLiteral("Zapis"));
            if (cmd == "section" && r == 0)
                r = tr4LogLock(w[1].toInt(), b4_Counter(w[1].toInt()), a4User.USERNAME, fl4.workstation);
            say((cmd == "section" ? "section " : "taken ") + num(r));
        } else if ((cmd == "change" || cmd == "delete") && w.size() >= 3) {
            const dbHndl h = z4findTable(w[1]);
            const std::int32_t rec = w[2].toInt();
            std::int16_t r = h ? z4go(h, rec) : std::int16_t(-1);
            if (r == 0) r = z4lockCurrent(h);
            if (r == 0) r = tr4LogRec(h, rec);
            if (r == 0) {
                if (cmd == "change")
                    putValues(h, text.section(' ', 3));
                else
                    z4delete(h);
                r = writeRecord(h);
            }
            say((cmd == "change" ? "changed " : "deleted ") + num(r));
        } else if (cmd == "add" && w.size() >= 2) {
            const dbHndl h = z4findTable(w[1]);
            std::int32_t rec = -1;
            if (h && z4appendStart(h, 0) == 0) {
                z4blank(h);
                putValues(h, text.section(' ', 2));
                ++g_writes;
                killpoint::reached("write-before", g_writes);
                rec = tr4Append(h);
                killpoint::reached("write-after", g_writes);
            }
            say("added " + num(rec));
        } else if (cmd == "commit") {
            z4flush(0);
            b4_EndSet(-1);
            say("committed " + num(tr4Commit()));
        } else if (cmd == "check" && w.size() >= 2) {
            say(std::string("checked ") + (tr4CheckAtStart(w[1].toInt()) ? "1" : "0"));
        } else if (cmd == "lock" && w.size() >= 3) {
            const dbHndl h = z4findTable(w[1]);
            std::int16_t r = h ? z4go(h, w[2].toInt()) : std::int16_t(-1);
            if (r == 0) r = z4lockCurrent(h);
            say("locked " + num(r));
        } else if (cmd == "open-all") {
            bool ok = tradetest::openTables();
            b4_Enable(1);
            ok = ok && b4_Open() > 0;
            say(std::string("opened ") + (ok ? "1" : "0"));
        } else if (cmd == "number-docs" && w.size() >= 5) {
            const QString kind = w[1];
            const std::int32_t warehouse = w[2].toInt();
            const QString date = w[3];
            for (int i = 0; i < w[4].toInt(); ++i) {
                if (!takeSection(B4_DOK)) break;
                QString numwew;
                const QString number = Num_NewDokNumber(fl4.branchId, warehouse, kind, date, numwew);
                if (z4appendStart(hDokument, 0) == 0) {
                    z4blank(hDokument);
                    z4writeStr(fl4.branchId, hDokument, 1);
                    z4writeLong(warehouse, hDokument, 7);
                    z4writeStr(kind, hDokument, 8);
                    z4writeStr(number, hDokument, 11);
                    z4writeStr(numwew, hDokument, 13);
                    z4writeDate(date, hDokument, 14);
                    z4append(hDokument);
                }
                z4flush(hDokument);
                b4_EndSet(B4_DOK);
                say("n " + number.toStdString() + " " + numwew.toStdString());
            }
            say("done");
        } else if (cmd == "number-cash" && w.size() >= 4) {
            const QString sign = w[1];
            const QString date = w[2];
            for (int i = 0; i < w[3].toInt(); ++i) {
                if (!takeSection(B4_KASA)) break;
                QString numwew;
                const QString number = Num_NewKasNumber(fl4.branchId, sign, QStringLiteral("K"), date, numwew);
                if (z4appendStart(hKasa, 0) == 0) {
                    z4blank(hKasa);
                    z4writeStr(fl4.branchId, hKasa, 1);
                    z4writeDate(date, hKasa, 4);
                    z4writeStr(number, hKasa, 5);
                    z4writeStr(numwew, hKasa, 6);
                    z4writeStr(sign == "+" ? QStringLiteral("K+N") : QStringLiteral("K-N"), hKasa, 9);
                    z4append(hKasa);
                }
                z4flush(hKasa);
                b4_EndSet(B4_KASA);
                say("n " + number.toStdString() + " " + numwew.toStdString());
            }
            say("done");
        } else if (cmd == "walk" && w.size() >= 4) {
            // As a list walks its order: the key of each record read before the next step.
            const dbHndl h = z4findTable(w[1]);
            std::string seen;
            std::int16_t r = h ? z4seek(h, w[2], QString()) : std::int16_t(-1);
            for (int step = 0; (r == 0 || r == 2) && step < w[3].toInt(); ++step) {
                (void)z4keyValue(h);
                seen += " " + num(z4recNo(h));
                r = z4skip(h, 1);
            }
            say("walked" + seen);
        } else if (cmd == "end") {
            say("ended " + num(b4_EndSet(-1)));
        } else {
            say("unknown");
        }
    }
    b4_EndSet(-1);
    fl4closeAll();
    return 0;
}
