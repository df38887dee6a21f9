// reportdefs <RAPORTY folder> <SYSTEM folder> [names...]: writes the shipped report
// definitions into the two folders, made at build time into the build's program folder and
// installed with the programs. The names given (the build's list of the files it installs)
// must be those written, so that no definition is made and left out of the installation.

#include "tools/reports/shipped_reports.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: reportdefs <RAPORTY folder> <SYSTEM folder> [names...]\n");
        return 2;
    }
    std::error_code ignored;
    std::filesystem::create_directories(argv[1], ignored);
    std::filesystem::create_directories(argv[2], ignored);
    if (!writeShippedReports(std::string(argv[1]) + "/") || !writeShippedSystemReports(std::string(argv[2]) + "/")) {
        std::fprintf(stderr, "reportdefs: the definitions were not written into %s and %s\n", argv[1], argv[2]);
        return 1;
    }
    if (argc > 3) {
        std::vector<std::string> written = shippedReportNames(), listed(argv + 3, argv + argc);
        for (const std::string& n : shippedSystemReportNames()) written.push_back(n);
        std::sort(written.begin(), written.end());
        std::sort(listed.begin(), listed.end());
        if (written != listed) {
            std::fprintf(stderr, "reportdefs: the build's list of definitions differs from those written:");
            for (const std::string& n : written)
                if (!std::binary_search(listed.begin(), listed.end(), n)) std::fprintf(stderr, " +%s", n.c_str());
            for (const std::string& n : listed)
                if (!std::binary_search(written.begin(), written.end(), n)) std::fprintf(stderr, " -%s", n.c_str());
            std::fprintf(stderr, "\n");
            return 1;
        }
    }
    return 0;
}
