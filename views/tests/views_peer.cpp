// A second workstation for the grid tests: its own engine over the same table files,
// driven line by line on stdin; every command answers one line on stdout.
//   open <path>                    -> 1 or 0
//   put <rec> <field> <text...>    -> locks the record, assigns the text, flushes: 0 or the error
//   append <field> <text...>       -> appends a record with the text in the field, flushes: 0 or the error
//   lock <rec> | unlock            -> the engine's result (0, 50 held by another)
//   deleted <rec>                  -> 1 when the record is marked deleted (read afresh)
//   get <rec> <field>              -> the field's text, trimmed
//   memo <rec> <field>             -> the memo's text, CR and LF written as \r and \n
//   quit
#include "platform/engine/c4.h"

#include <iostream>
#include <sstream>
#include <string>

int main()
{
    CODE4* c = d4init_v();
    code4lockAttempts(c, 1);
    DATA4* d = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "quit") break;
        std::string answer = "-999";
        if (cmd == "open") {
            std::string path;
            in >> path;
            d = d4open(c, path.c_str());
            answer = d ? "1" : "0";
        } else if (d && cmd == "put") {
            long rec = 0;
            int field = 0;
            in >> rec >> field;
            std::string text;
            std::getline(in, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            int rc = d4lock(d, rec);
            if (rc == 0) rc = d4go(d, rec);
            if (rc == 0) {
                f4assign(d4fieldJVB(d, field), text.c_str());
                rc = d4flush(d);
                d4unlock(d);
            }
            answer = std::to_string(rc);
        } else if (d && cmd == "append") {
            int field = 0;
            in >> field;
            std::string text;
            std::getline(in, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            int rc = d4appendStartVB(d, 0);
            if (rc == 0) {
                d4blank(d);
                f4assign(d4fieldJVB(d, field), text.c_str());
                rc = d4append(d);
            }
            if (rc == 0) rc = d4flush(d);
            d4unlock(d);
            answer = std::to_string(rc);
        } else if (d && cmd == "lock") {
            long rec = 0;
            in >> rec;
            int rc = d4lock(d, rec);
            if (rc < 0 && code4errorCode(c, 0) == 0) rc = 50;
            answer = std::to_string(rc);
        } else if (d && cmd == "unlock") {
            answer = std::to_string(d4unlock(d));
        } else if (d && cmd == "deleted") {
            long rec = 0;
            in >> rec;
            d4go(d, rec);
            d4refreshRecord(d);
            answer = d4deleted(d) ? "1" : "0";
        } else if (d && cmd == "get") {
            long rec = 0;
            int field = 0;
            in >> rec >> field;
            d4go(d, rec);
            d4refreshRecord(d);
            FIELD4* f = d4fieldJVB(d, field);
            std::string v(f4ptr(f), size_t(f4len(f)));
            while (!v.empty() && v.back() == ' ') v.pop_back();
            answer = v;
        }
        if (d && cmd == "memo") {
            long rec = 0;
            int field = 0;
            in >> rec >> field;
            d4go(d, rec);
            d4refreshRecord(d);
            answer.clear();
            for (const char* p = f4memoPtr(d4fieldJVB(d, field)); p && *p; ++p) {
                if (*p == '\r')
                    answer += "\\r";
                else if (*p == '\n')
                    answer += "\\n";
                else
                    answer += *p;
            }
        }
        std::cout << answer << std::endl;
    }
    code4initUndo(c);
    return 0;
}
