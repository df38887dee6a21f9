// A second workstation for the file layer's tests: opens one table with the access
// mode given, says "open" (or "fail") on its standard output, and holds the table
// until its standard input is closed.
//
//   table_holder <table path> <access mode 0|1|2>

#include "platform/engine/c4.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    CODE4* c = d4init_v();
    code4autoOpen(c, 0);
    code4accessMode(c, std::atoi(argv[2]));
    DATA4* d = d4open(c, argv[1]);
    std::fputs(d ? "open\n" : "fail\n", stdout);
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) { }
    code4initUndo(c);
    return d ? 0 : 1;
}
