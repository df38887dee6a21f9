#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchutil {
class TempDir {
public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "enginebenchXXXXXX").string();
    if (!mkdtemp(t.data()))
      std::abort();
    path_ = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& n) const { return path_ + "/" + n; }

private:
  std::string path_;
};
} // namespace benchutil
