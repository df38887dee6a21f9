#pragma once
// A scratch folder of a test program: made under /tmp on first use, removed with all it
// holds when the program ends.
//
//   static ScratchFolder scratch("enginefuzz");   // /tmp/enginefuzzXXXXXX
//   std::string base = scratch.path() + "/F";

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        if (const char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder; /tmp itself when it could not be made.
    std::string path() const { return path_.empty() ? std::string("/tmp") : path_; }

private:
    std::string path_;
};
