#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

/// A fresh directory for one test (named after `prefix`), removed with everything in it afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "yorla-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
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

}  // namespace test_support
