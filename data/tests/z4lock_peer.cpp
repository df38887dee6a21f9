// A second workstation for the lock tests: its own engine over the same table files,
// driven line by line on stdin; every command answers one line on stdout.
//   open <path>          -> the table's number (1, 2, ...) or 0
//   lock <t> <rec>       -> the engine's result (0 locked, 50 held by another)
//   lockall <t>          -> the result
//   unlock <t>           -> the result
//   quit
#include "platform/engine/c4.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main()
{
    CODE4* c = d4init_v();
    code4lockAttempts(c, 1);
    std::vector<DATA4*> tables;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        long result = 0;
        if (cmd == "quit") break;
        if (cmd == "open") {
            std::string path;
            in >> path;
            DATA4* d = d4open(c, path.c_str());
            if (d) tables.push_back(d);
            result = d ? static_cast<long>(tables.size()) : 0;
        } else {
            std::size_t t = 0;
            in >> t;
            DATA4* d = t >= 1 && t <= tables.size() ? tables[t - 1] : nullptr;
            if (cmd == "lock") {
                long rec = 0;
                in >> rec;
                result = d4lock(d, rec);
            } else if (cmd == "lockall") {
                result = d4lockAll(d);
            } else if (cmd == "unlock") {
                result = d4unlock(d);
            } else {
                result = -999;
            }
            if (result < 0 && code4errorCode(c, 0) == 0) result = 50;
        }
        std::cout << result << std::endl;
    }
    code4initUndo(c);
    return 0;
}
