#pragma once
#include <optional>
#include <string>
#include <vector>

/// The command line of the game binary. Parse errors carry a one-line message (exit status 2).
struct Options {
  bool headless = false;
  int frames = -1;  // -1: run until quit (or until the scenario ends)
  std::optional<unsigned> seed;
  std::string prefsDir;
  std::string script;
  std::string capture;
  std::string scene;
  std::string lang;
  std::string apiHost;
  std::string demoDir;
  std::string tier;
  bool checkData = false;
  // The batch trainer: --train [--tier TIER|all] [--races N] [--brain smart|dumb|both] [--player hold|rhythm|human]
  // [--json]
  bool train = false;
  int races = 10;
  std::string brain = "both";
  std::string player;
  bool json = false;
  bool pseudo = false;
  std::vector<std::string> apiArgs;  // "yorla api OPERATION ARGS..."
  std::string error;
};

inline Options ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> a(argv + 1, argv + argc);
  size_t i = 0;
  if (!a.empty() && a[0] == "api") {
    i = 1;
    o.headless = true;
  }
  auto value = [&](const std::string& flag) -> std::optional<std::string> {
    if (i + 1 >= a.size() || a[i + 1].rfind("--", 0) == 0) {
      o.error = flag + " needs a value";
      return std::nullopt;
    }
    return a[++i];
  };
  auto number = [&](const std::string& flag, long min) -> std::optional<long> {
    auto v = value(flag);
    if (!v) return std::nullopt;
    try {
      size_t used = 0;
      long n = std::stol(*v, &used);
      if (used == v->size() && n >= min) return n;
    } catch (const std::exception&) {
    }
    o.error = flag + " needs a whole number of at least " + std::to_string(min) + ", not \"" + *v + "\"";
    return std::nullopt;
  };
  for (; i < a.size() && o.error.empty(); ++i) {
    const std::string& f = a[i];
    if (f == "--headless")
      o.headless = true;
    else if (f == "--check-data")
      o.checkData = true;
    else if (f == "--pseudo")
      o.pseudo = true;
    else if (f == "--train")
      o.train = true;
    else if (f == "--json")
      o.json = true;
    else if (f == "--races") {
      if (auto n = number(f, 1)) o.races = static_cast<int>(*n);
    } else if (f == "--brain") {
      if (auto v = value(f)) {
        o.brain = *v;
        if (o.brain != "smart" && o.brain != "dumb" && o.brain != "both") o.error = "--brain is smart, dumb or both";
      }
    } else if (f == "--player") {
      if (auto v = value(f)) {
        o.player = *v;
        if (o.player != "hold" && o.player != "rhythm" && o.player != "human")
          o.error = "--player is hold, rhythm or human";
      }
    } else if (f == "--frames") {
      if (auto n = number(f, 0)) o.frames = static_cast<int>(*n);
    } else if (f == "--seed") {
      if (auto n = number(f, 0)) o.seed = static_cast<unsigned>(*n);
    } else if (f == "--prefs") {
      if (auto v = value(f)) o.prefsDir = *v;
    } else if (f == "--script") {
      if (auto v = value(f)) o.script = *v;
    } else if (f == "--capture") {
      if (auto v = value(f)) o.capture = *v;
    } else if (f == "--scene") {
      if (auto v = value(f)) o.scene = *v;
    } else if (f == "--lang") {
      if (auto v = value(f)) o.lang = *v;
    } else if (f == "--api-host") {
      if (auto v = value(f)) o.apiHost = *v;
    } else if (f == "--demo") {
      if (auto v = value(f)) o.demoDir = *v;
    } else if (f == "--tier") {
      if (auto v = value(f)) o.tier = *v;
    } else if (!a.empty() && a[0] == "api" && f.rfind("--", 0) != 0)
      o.apiArgs.push_back(f);
    else
      o.error = "unknown argument \"" + f + "\" (see README.md for the command line)";
  }
  if (o.error.empty() && !a.empty() && a[0] == "api" && o.apiArgs.empty()) o.error = "api needs an operation";
  if (o.error.empty() && o.train && !o.headless) o.error = "--train runs headless: add --headless";
  return o;
}
