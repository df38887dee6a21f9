// reportdefs <folder>: writes the shipped report definitions into the folder, made at
// build time into the build's RAPORTY and installed with the programs.

#include "tools/reports/shipped_reports.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reportdefs <folder>\n");
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    if (!writeShippedReports(std::string(argv[1]) + "/")) {
        std::fprintf(stderr, "reportdefs: the definitions were not written into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
