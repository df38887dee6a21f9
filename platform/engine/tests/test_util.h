/*
 * Gives a test a scratch directory that lasts as long as its object, plus whole-file binary reads
 * and writes to use inside it. A separate scope object registers a write observer and passes nulls
 * when destroyed, so its CODE4 must outlive it.
 */
#pragma once
// Temporary folders and file helpers for the engine's tests.

#include "platform/engine/c4.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace enginetest {

class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the trailing X characters in place, so path_ is taken from the buffer
        // only afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "engineXXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir()
    {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& p, const std::string& data)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline long fileSize(const std::string& p)
{
    // A missing file gives -1, which keeps it distinct from an empty one at 0.
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? -1 : static_cast<long>(n);
}

// The engine's observer of record writes for as long as the object lives.
struct WriteObserverScope {
    CODE4* c;
    WriteObserverScope(CODE4* code, engine::WriteObserver observer, void* context) : c(code)
    {
        code4writeObserver(c, observer, context);
    }
    ~WriteObserverScope() { code4writeObserver(c, nullptr, nullptr); }
    WriteObserverScope(const WriteObserverScope&) = delete;
    WriteObserverScope& operator=(const WriteObserverScope&) = delete;
};

} // namespace enginetest
