// A second workstation for the data layer's multi-process tests: reads one command per
// line on standard input and answers each with one line.
//   open <path>           open a table (0 or the error code)
//   lock <rec> / lockall / unlock
//   read <rec> <field>    the field's text of record rec as on disk
//   quit

#include "data/CB_C4DLL.h"

#include <QString>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main()
{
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
        } else if (cmd == "quit") {
            break;
        } else {
            answer = "?";
        }
        std::cout << answer << std::endl;
    }
    if (d)
        cb::d4close(d);
    cb::code4initUndo(c);
    return 0;
}
