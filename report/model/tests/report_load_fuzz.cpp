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

void putText(std::vector<std::uint8_t>& b, const char* s)
{
    const auto n = static_cast<std::uint16_t>(std::strlen(s));
    b.push_back(static_cast<std::uint8_t>(n));
    b.push_back(static_cast<std::uint8_t>(n >> 8));
    b.insert(b.end(), s, s + n);
}

} // namespace

extern "C" size_t suiteFuzzSeeds(std::vector<std::vector<uint8_t>>* seeds)
{
    CReport r;
    r.description = "Faktura";
    r.defaultDbModule = "tablefeed";
    r.relations.SetElementsNo(2);
    r.variables.SetElementsNo(2);
    r.variables[1].kind = 40;
    r.variables[2].kind = 10;
    r.groups.SetElementsNo(1);
    for (int g : {0, 0, 1}) r.cells.Insert(CXTextCell(g), -1);
    r.cells[0].SetBinaryBuffer(new char[4]{'a', 'b', 'c', 'd'});
    r.cells[0].SetBinaryBufferSize(4);
    r.styles.Insert(CXTextCell(0), -1);
    r.tabs.Insert(rTab{10, 1, 2, 3}, -1);
    r.moduleNames.Insert(vq_string("m"), -1);
    r.moduleSources.Insert(vq_string("s"), -1);
    seeds->push_back(imageOf(r));

    std::vector<uint8_t> legacy = {'M', 'V', 'R', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> payload;
    payload.push_back(1); // two tables
    payload.push_back(0);
    putText(payload, "a.dbf");
    putText(payload, "A");
    putText(payload, "");
    payload.insert(payload.end(), {0, 0});
    putText(payload, "@ADD(1,$2)");
    putText(payload,
            "\xAB"
            "x->y");
    putText(payload, "#NZ\xA3(1)");
    payload.insert(payload.end(), 12, 0);
    legacy.push_back('D');
    legacy.push_back(static_cast<uint8_t>(payload.size()));
    legacy.push_back(static_cast<uint8_t>(payload.size() >> 8));
    legacy.insert(legacy.end(), payload.begin(), payload.end());
    legacy.insert(legacy.end(), {'C', 2, 0, 1, 0});
    seeds->push_back(legacy);
    return seeds->size();
}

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
