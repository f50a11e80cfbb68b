// Rewrites JSON data files in the data file shape (engine/object/DataFormat.h).
// Usage: datafmt [--check] PATH...   where each PATH is a .json file or a folder searched for .json files.
// Without --check it rewrites every file not yet in shape and names it; with --check it only names them.
// Exits 1 when a file was malformed (left untouched) or, with --check, not in shape; 2 for bad arguments.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/DataFormat.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> JsonFiles(const fs::path& p) {
  std::vector<fs::path> out;
  if (fs::is_regular_file(p)) {
    out.push_back(p);
  } else {
    for (auto& e : fs::recursive_directory_iterator(p))
      if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Read(const fs::path& p, std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

/// Writes beside the file and renames over it, so a failed write never leaves half a file.
bool Replace(const fs::path& p, const std::string& text) {
  fs::path tmp = p;
  tmp += ".datafmt-tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) {
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check")
      check = true;
    else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "datafmt: unknown option %s\n", a.c_str());
      return 2;
    } else
      roots.emplace_back(a);
  }
  if (roots.empty()) {
    std::fprintf(stderr, "usage: datafmt [--check] PATH...\n");
    return 2;
  }
  int failed = 0, changed = 0, files = 0;
  for (auto& root : roots) {
    if (!fs::exists(root)) {
      std::fprintf(stderr, "datafmt: %s: no such file or folder\n", root.c_str());
      return 2;
    }
    for (auto& f : JsonFiles(root)) {
      ++files;
      std::string text, shaped;
      if (!Read(f, text)) {
        std::fprintf(stderr, "%s: cannot be read\n", f.c_str());
        ++failed;
        continue;
      }
      try {
        shaped = engine::FormatDataText(text);
      } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s: %s\n", f.c_str(), e.what());
        ++failed;
        continue;
      }
      if (shaped == text) continue;
      ++changed;
      if (check) {
        std::printf("%s: not in the data file shape\n", f.c_str());
      } else if (Replace(f, shaped)) {
        std::printf("formatted %s\n", f.c_str());
      } else {
        std::fprintf(stderr, "%s: cannot be written\n", f.c_str());
        ++failed;
      }
    }
  }
  std::printf("datafmt: %d file(s), %d %s, %d failed\n", files, changed, check ? "not in shape" : "rewritten", failed);
  return failed || (check && changed) ? 1 : 0;
}
