// A program the suite manager starts in tests, standing in its program folder under the
// name it is started by ("reportdesk", "reindex", "firma"). It appends one line to
// <its folder>/<its name>.log: "start", its arguments and "window=" with the window hint
// the starter put in its environment, then ends.

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const std::string self = argv[0];
    std::string line = "start";
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    const char* hint = std::getenv("SUITE_START_WINDOW");
    line += std::string(" window=") + (hint ? hint : "");
    if (FILE* f = std::fopen((self + ".log").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
    return 0;
}
