// A workstation that saves under the undo journal, for the journal's tests: a process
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
// <values> are "FIELD=value" items separated by "|"; a numeric field takes the value as
// a number. Every data write of the session is counted: the kill points "write-before"
// and "write-after" are passed around it.
#define TRADE_PEER
#include "trade/tests/trade_fixture.h"

#include "trade/T_TRANS.h"
#include "trade/killpoint.h"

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
