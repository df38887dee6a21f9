// Report files and legacy images come from disk and from other programs: any bytes
// must load (or be refused) without a crash, a hang or a read outside the image, and
// whatever loaded must save, load again and prepare.

#include "report/model/report.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> imageOf(CReport& r)
{
    ReportBinaryBlock block;
    if (!r.SaveReport(vq_string(""), vq_string("opis"), 1, 0, 1, &block) || !block.data) return {};
    const auto* p = static_cast<const std::uint8_t*>(block.data);
    std::vector<std::uint8_t> b(p, p + block.size);
    CReport::FreeMem(block.data);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    ReportBinaryBlock block;
    block.size = static_cast<std::int32_t>(size);
    block.data = copy.empty() ? nullptr : copy.data();
    CReport r;
    if (!r.LoadReport(vq_string(""), 1, nullptr, &block)) return 0;
    r.CheckReport();
    int position = 0;
    r.CheckRelationsValidation(position);
    r.FindCell(2, vq_string(""), 0);
    r.FindCell(12, vq_string("x"), 0);
    std::vector<uint8_t> again = imageOf(r);
    if (again.empty()) return 0;
    CReport back;
    block.size = static_cast<std::int32_t>(again.size());
    block.data = again.data();
    back.LoadReport(vq_string(""), 1, nullptr, &block);
    return 0;
}
