/*
 * Gives the engine benchmarks one table layout with its tags, and a temporary directory that lives
 * as long as its object.
 */
#pragma once
#include "platform/engine/c4.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchutil {

// The goods-list layout of the benchmarks and its three tags.
inline const FIELD4INFO kGoodsLayout[] = {{"ID", 'C', 7, 0, 0},     {"NAZWA", 'C', 40, 0, 0}, {"CENA", 'N', 9, 2, 0},
                                          {"ILOSC", 'N', 10, 3, 0}, {"DATA", 'C', 8, 0, 0},   {nullptr, 0, 0, 0, 0}};
inline const TAG4INFO kGoodsTags[] = {{"ID", "ID", nullptr, 0, 0},
                                      {"NAZWA", "UPPER(NAZWA)", nullptr, 0, 0},
                                      {"DATAID", "DATA+ID", nullptr, 0, 0},
                                      {nullptr, nullptr, nullptr, 0, 0}};

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
        // writable buffer.
        std::string t = (std::filesystem::temp_directory_path() / "enginebenchXXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        path_ = t;
    }
    ~TempDir()
    {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& n) const { return path_ + "/" + n; }

private:
    std::string path_;
};
} // namespace benchutil
