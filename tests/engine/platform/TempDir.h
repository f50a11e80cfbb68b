#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testkit/TempDir.h"

namespace platform_test {

/// A fresh directory for one test, removed afterwards.
class TempDir : public test_support::TempDir {
 public:
  TempDir() : test_support::TempDir("yorla-platform") {}
};

inline int FileMode(const std::filesystem::path& p) {
  return static_cast<int>(std::filesystem::status(p).permissions() & std::filesystem::perms::mask);
}

}  // namespace platform_test
