// Checks every quoted include of the sources against the folder table in tools/dependencies.txt.
// Usage: checkdeps ROOT. Prints one line per problem and exits 1 when there is any.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "X/*" covers X and everything below it; a plain name covers that folder only.
bool Covers(const std::string& pattern, const std::string& folder) {
  if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, "/*") == 0) {
    std::string base = pattern.substr(0, pattern.size() - 2);
    return folder == base || folder.rfind(base + "/", 0) == 0;
  }
  return pattern == folder;
}

struct Table {
  std::map<std::string, std::vector<std::string>> rules;  // folder pattern -> allowed patterns
  std::vector<std::string> errors;

  /// The most specific rule for a folder: an exact name first, then the longest "X/*".
  const std::vector<std::string>* RuleFor(const std::string& folder) const {
    if (auto it = rules.find(folder); it != rules.end()) return &it->second;
    const std::vector<std::string>* best = nullptr;
    size_t bestLen = 0;
    for (auto& [pattern, allowed] : rules)
      if (Covers(pattern, folder) && pattern.size() > bestLen) {
        best = &allowed;
        bestLen = pattern.size();
      }
    // Null means that no rule covers the folder, which differs from a rule with an empty list. A
    // non-null result points into rules, so it must not outlive the table.
    return best;
  }
};

Table ReadTable(const fs::path& file) {
  Table t;
  std::ifstream in(file);
  if (!in) {
    t.errors.push_back(file.string() + ": cannot be read");
    return t;
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so that reported numbers match the file.
    ++n;
    // The comment is cut before the colon search, so a colon inside a comment cannot pass for the
    // separator.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    auto colon = line.find(':');
    if (colon == std::string::npos) {
      t.errors.push_back(file.string() + ":" + std::to_string(n) + ": expected \"folder: folders it may include\"");
      continue;
    }
    std::istringstream key(line.substr(0, colon)), deps(line.substr(colon + 1));
    std::string folder, dep;
    key >> folder;
    // Indexing creates the entry even when nothing follows the colon, which declares a folder that
    // may include only itself. A repeated folder adds to its earlier list.
    auto& allowed = t.rules[folder];
    while (deps >> dep) allowed.push_back(dep);
  }
  return t;
}

std::string FolderOf(const fs::path& rel) {
  std::string f = rel.parent_path().generic_string();
  return f.empty() ? "." : f;
}

/// The repository folder an include names, or "" when it names no file of the repository.
std::string ResolveInclude(const fs::path& root, const fs::path& fileRel, const std::string& inc) {
  if (inc.find('/') != std::string::npos) {
    if (fs::exists(root / inc)) return FolderOf(inc);
    // Test programs and benchmarks also search tests/ for their helpers.
    if (fs::exists(root / "tests" / inc)) return FolderOf(fs::path("tests") / inc);
  }
  fs::path local = fileRel.parent_path() / inc;
  // Normalising turns game/ui/../core into game/core, the form that table patterns are compared
  // with.
  if (fs::exists(root / local)) return FolderOf(local.lexically_normal());
  return "";
}

/// Every folder the check knows: the table's named folders and every folder that holds sources.
std::set<std::string> KnownFolders(const Table& t, const std::set<std::string>& withSources) {
  std::set<std::string> known = withSources;
  for (auto& [folder, _] : t.rules)
    if (folder.find('*') == std::string::npos) known.insert(folder);
  return known;
}

/// The folder graph as declared, over every folder the check knows, and any cycle in it.
void CheckCycles(const Table& t, const std::set<std::string>& known, std::vector<std::string>& problems) {
  std::map<std::string, std::vector<std::string>> edges;
  for (auto& from : known) {
    const auto* allowed = t.RuleFor(from);
    if (!allowed) continue;
    for (auto& pattern : *allowed)
      for (auto& to : known)
        if (to != from && Covers(pattern, to)) edges[from].push_back(to);
  }
  std::map<std::string, int> mark;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& n) {
    mark[n] = 1;
    path.push_back(n);
    for (auto& m : edges[n]) {
      if (mark[m] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), m); it != path.end(); ++it) cycle += *it + " -> ";
        problems.push_back("tools/dependencies.txt: the folders form a cycle: " + cycle + m);
        continue;
      }
      if (mark[m] == 0) visit(m);
    }
    path.pop_back();
    mark[n] = 2;
  };
  for (auto& f : known)
    if (mark[f] == 0) visit(f);
}

/// The table key whose rule governs a folder (the same choice as Table::RuleFor).
std::string RuleKeyFor(const Table& t, const std::string& folder) {
  if (t.rules.count(folder)) return folder;
  std::string best;
  for (auto& [pattern, _] : t.rules)
    if (Covers(pattern, folder) && pattern.size() > best.size()) best = pattern;
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: checkdeps ROOT\n");
    return 2;
  }
  const fs::path root = argv[1];
  Table table = ReadTable(root / "tools" / "dependencies.txt");
  std::vector<std::string> problems = table.errors;

  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::set<std::string> undeclared, withSources;
  std::map<std::string, std::set<std::string>> used;  // table key -> folders its files include
  for (const char* top : {"engine", "game", "app", "tools", "tests", "bench", "gameserver", "embedded", "testkit"}) {
    if (!fs::exists(root / top)) continue;
    for (auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      auto ext = entry.path().extension();
      if (ext != ".h" && ext != ".cpp") continue;
      fs::path rel = fs::relative(entry.path(), root);
      std::string folder = FolderOf(rel);
      if (folder == "tests/data" || folder.rfind("tests/data/", 0) == 0) continue;  // fixtures, not sources
      withSources.insert(folder);
      const auto* allowed = table.RuleFor(folder);
      if (!allowed) {
        if (undeclared.insert(folder).second)
          problems.push_back(rel.generic_string() + ": its folder " + folder +
                             " is not declared in tools/dependencies.txt");
        continue;
      }
      const std::string key = RuleKeyFor(table, folder);
      std::ifstream in(entry.path());
      std::string line;
      int n = 0;
      while (std::getline(in, line)) {
        ++n;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        std::string inc = m[1];
        std::string target = ResolveInclude(root, rel, inc);
        std::string where = rel.generic_string() + ":" + std::to_string(n) + ": #include \"" + inc + "\"";
        if (target.empty()) {
          problems.push_back(where + " names no file of the repository");
          continue;
        }
        if (target == folder) continue;
        used[key].insert(target);
        bool ok = std::any_of(allowed->begin(), allowed->end(), [&](auto& p) { return Covers(p, target); });
        if (!ok) problems.push_back(where + ": " + folder + " does not declare " + target);
      }
    }
  }
  CheckCycles(table, KnownFolders(table, withSources), problems);
  // A declared entry that no include uses only widens what may creep in: it goes.
  for (auto& [key, allowed] : table.rules)
    for (auto& pattern : allowed) {
      auto& targets = used[key];
      if (std::none_of(targets.begin(), targets.end(), [&](auto& t) { return Covers(pattern, t); }))
        problems.push_back("tools/dependencies.txt: " + key + " declares " + pattern + ", which no include uses");
    }
  std::sort(problems.begin(), problems.end());
  for (auto& p : problems) std::printf("%s\n", p.c_str());
  std::printf("dependencies: %zu problem(s)\n", problems.size());
  return problems.empty() ? 0 : 1;
}
