// A second workstation for the data layer's multi-process tests: reads one command per
// line on standard input and answers each with one line.
//   open <path>           open a table (0 or the error code)
//   lock <rec> / lockall / unlock
//   read <rec> <field>    the field's text of record rec as on disk
//   n4flushrec <path> <rec> <field> <text>
//                         opens the table in the data layer, writes text into the
//                         field of record rec and flushes it under the lock-retry
//                         protocol: every quick retry is announced as "retry <n>" and
//                         waits for one line on standard input; the last answer is
//                         "= <result>". Message boxes follow SUITE_IB7_SCRIPT.
//   freeze                stops this process's clock, so that pauses take no time
//   quit

#include "data/BQ_DBLIST.h"
#include "data/CB_C4DLL.h"
#include "data/CB_N4.h"
#include "platform/system/sysclock.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CODE4* c = cb::d4init_v();
    cb::code4lockAttempts(c, 1);
    cb::code4lockAttemptsSingle(c, 1);
    DATA4* d = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string answer = "0";
        if (cmd == "open") {
            std::string path;
            in >> path;
            d = cb::d4open(c, QString::fromStdString(path));
            answer = std::to_string(d ? 0 : cb::code4errorCode(c, 0));
        } else if (cmd == "lock") {
            long r = 0;
            in >> r;
            answer = std::to_string(cb::d4lock(d, r));
        } else if (cmd == "lockall") {
            answer = std::to_string(cb::d4lockAll(d));
        } else if (cmd == "unlock") {
            answer = std::to_string(cb::d4unlock(d));
        } else if (cmd == "read") {
            long r = 0;
            int f = 0;
            in >> r >> f;
            const int rc = cb::d4go(d, r);
            answer = rc == 0 ? cb::f4ptr(cb::d4fieldJVB(d, f)).trimmed().toStdString() : "!" + std::to_string(rc);
        } else if (cmd == "n4flushrec") {
            std::string path, text;
            long r = 0;
            int f = 0;
            in >> path >> r >> f;
            std::getline(in, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            const dbHndl h = fl4allocHandle();
            DATA4* t = cb::d4open(c, QString::fromStdString(path));
            if (h == 0 || !t) {
                answer = "= open failed";
            } else {
                dbTables[h].data = t;
                dbTables[h].name = QStringLiteral("PEER");
                n4go(dbTables[h], r);
                cb::f4assignNVB(cb::d4fieldJVB(t, f), QString::fromUtf8(text.c_str()), 254);
                n4setRetryObserver([](int n, int) {
                    std::cout << "retry " << n << std::endl;
                    std::string go;
                    std::getline(std::cin, go);
                });
                answer = "= " + std::to_string(n4flushRec(dbTables[h]));
                n4setRetryObserver(nullptr);
                cb::d4close(t);
                fl4releaseHandle(h);
            }
        } else if (cmd == "freeze") {
            sysclock::setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        } else if (cmd == "quit") {
            break;
        } else {
            answer = "?";
        }
        std::cout << answer << std::endl;
    }
    if (d) cb::d4close(d);
    cb::code4initUndo(c);
    return 0;
}
