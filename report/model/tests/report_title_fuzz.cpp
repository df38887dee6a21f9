// Any file may stand in a reports folder: reading its title must end without a crash
// and without reading more than a few bounded texts.

#include "report/model/report_title.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One scratch file per run of the target, removed when it ends.
    static const struct Scratch {
        std::string path = "/tmp/rktitle-fuzz-" + std::to_string(::getpid()) + ".vqr";
        ~Scratch() { ::unlink(path.c_str()); }
    } scratch;
    const std::string& path = scratch.path;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::string title;
    if (ReadReportTitle(path, title) && title.size() > 5000) __builtin_trap();
    if (!ReadReportTitle(path, title) && !title.empty()) __builtin_trap();
    (void)ReportSectionHolds(path, "#RELATIONS#", "THTMP");
    return 0;
}
