#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace platform_test {

/// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "yorla-platform-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline int FileMode(const std::filesystem::path& p) {
  return static_cast<int>(std::filesystem::status(p).permissions() & std::filesystem::perms::mask);
}

}  // namespace platform_test
