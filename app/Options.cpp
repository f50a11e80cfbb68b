/*
 * Turns the words after the program's name into an Options, and builds the help text from the same
 * table, so the two cannot drift apart. ParseOptions splits a word into name and value, finds its
 * row and runs the row's action, which fills a field or hands back an error line. The first error
 * ends the walk; after a clean one, CheckTogether judges the combinations. Nothing here prints or
 * exits: the caller reads the error field and decides.
 */
#include "app/Options.h"

#include <charconv>
#include <climits>
#include <filesystem>
#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/object/Loader.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/Sprite.h"
#include "game/rules/Tier.h"

namespace {

namespace fs = std::filesystem;

/// What an option does with its value: an error line, or "".
using Apply = std::function<std::string(Options&, const std::string&)>;

/// One option: its name, the name of its value (null for a switch), one line of help, and what it does.
struct Option {
  const char* name;
  const char* value;
  const char* help;
  // Runs once the value's presence is settled: a switch gets an empty string, any other option a
  // non-empty one.
  Apply apply;
};

/// A whole number in [min, max] written in plain decimal digits, or an error line.
template <typename T>
std::string Whole(const std::string& flag, const std::string& text, long long min, long long max, T& out) {
  long long v = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character that is no digit, so "12x" leaves `at` short of the
  // end and is refused. A minus sign does parse: "-5" then fails the range check when min is 0. A
  // number too big for long long fails through ec.
  if (text.empty() || text[0] == '+' || ec != std::errc() || at != end || v < min || v > max)
    return flag + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" +
           text + "\"";
  out = static_cast<T>(v);
  return {};
}

// Compares exactly, case included, and gathers the names passed over for the error line: "smart,
// dumb, both". `out` changes only on a match.
std::string OneOf(const std::string& flag, const std::string& text, std::initializer_list<const char*> names,
                  std::string& out) {
  std::string list;
  for (const char* n : names) {
    if (text == n) {
      out = text;
      return {};
    }
    list += (list.empty() ? "" : ", ") + std::string(n);
  }
  return flag + " is one of " + list + ", not \"" + text + "\"";
}

/// A folder the game writes into must be there already: the game never makes one (it could as root, anywhere).
std::string ExistingFolder(const std::string& flag, const fs::path& folder) {
  std::error_code ec;
  // A bare file name has an empty parent path, which stands for the current folder. The error_code
  // form returns false where the other would throw, so a folder that cannot be examined ends in
  // the error line too.
  if (fs::is_directory(folder.empty() ? fs::path(".") : folder, ec)) return {};
  return flag + ": the folder " + folder.string() + " does not exist";
}

Apply Switch(bool Options::*field) {
  return [field](Options& o, const std::string&) {
    o.*field = true;
    return std::string();
  };
}
Apply Text(std::string Options::*field) {
  return [field](Options& o, const std::string& v) {
    o.*field = v;
    return std::string();
  };
}

const std::vector<Option>& Table() {
  // Built on the first call and kept until the process ends, so the pointers Find gives out stay
  // valid. The order of the rows is the order of the help lines.
  static const std::vector<Option> table = {
      {"--help", nullptr, "print this help and exit", Switch(&Options::help)},
      {"--version", nullptr, "print the version and exit", Switch(&Options::version)},
      {"--headless", nullptr, "no window and no audio device; 1/60 s frames as fast as possible",
       Switch(&Options::headless)},
      {"--frames", "N", "stop after N frames (0 to 2147483647)",
       [](Options& o, auto& v) { return Whole("--frames", v, 0, INT_MAX, o.frames); }},
      {"--seed", "N", "seed every random draw (0 to 4294967295); a seed reproduces a race",
       [](Options& o, auto& v) {
         // Parsed into a local first, so the optional stays empty on an error. An optional that
         // holds 0 is a real seed, different from no seed at all.
         unsigned seed = 0;
         std::string why = Whole("--seed", v, 0, UINT_MAX, seed);
         if (why.empty()) o.seed = seed;
         return why;
       }},
      {"--prefs", "DIR", "where the preference store and credentials live (default: $XDG_DATA_HOME/yorla)",
       Text(&Options::prefsDir)},
      {"--api-host", "URL", "play against a game server over HTTP (yorla-server listens on http://127.0.0.1:8080)",
       Text(&Options::apiHost)},
      {"--script", "FILE", "run a scenario; exit 0 when every expectation held, 1 when one failed",
       Text(&Options::script)},
      {"--capture", "FILE.png", "write a 720 x 1280 screenshot at the end (after --frames N) into an existing folder",
       [](Options& o, auto& v) {
         o.capture = v;
         return ExistingFolder("--capture", fs::path(v).parent_path());
       }},
      {"--scene", "NAME", "open one scene on top of the core scene (InGame: a race through its loading screen)",
       Text(&Options::scene)},
      {"--lang", "CODE", "pretend the device language is CODE: en, ko, ja, zh, de, fr or es",
       [](Options& o, auto& v) {
         o.lang = v;
         if (engine::ParseLanguageOption(v)) return std::string();
         return "--lang is en, ko, ja, zh, de, fr or es, not \"" + v + "\"";
       }},
      {"--tier", "NAME", "race on exactly that tier's course and speed caps (WOOD ... LEGEND; all for --train)",
       Text(&Options::tier)},
      {"--demo", "DIR", "headless: a scripted race, screenshots of each phase into DIR (an existing folder)",
       [](Options& o, auto& v) {
         o.demoDir = v;
         return ExistingFolder("--demo", v);
       }},
      {"--replay", "FILE", "play a race record again; headless, print the finishing order and the player's place",
       Text(&Options::replay)},
      {"--verify-record", nullptr,
       "replay the race record on standard input headless and print the place (the server's verifier)",
       Switch(&Options::verifyRecord)},
      {"--check-data", nullptr, "load every scene, prefab and asset of the data and report what is wrong",
       Switch(&Options::checkData)},
      {"--train", nullptr, "with --headless: the batch trainer's balance report of many races",
       Switch(&Options::train)},
      {"--races", "N", "the trainer's races per tier (1 to 100000; default 10)",
       [](Options& o, auto& v) { return Whole("--races", v, 1, 100000, o.races); }},
      {"--brain", "smart|dumb|both", "the trainer's brain under test (default both)",
       [](Options& o, auto& v) {
         return OneOf("--brain", v, {"smart", "dumb", "both"}, o.brain);
       }},
      {"--player", "hold|rhythm|human", "the trainer drives the player's ball so against the tier's opponents",
       [](Options& o, auto& v) {
         return OneOf("--player", v, {"hold", "rhythm", "human"}, o.player);
       }},
      {"--json", nullptr, "the trainer's report as one JSON document", Switch(&Options::json)},
      {"--pseudo", nullptr, "play (or yorla api: ask) on the in-app pseudo server's fixed answers, which keep nothing",
       Switch(&Options::pseudo)},
      {"--start-over", nullptr, "move the progress kept in the prefs folder aside (renamed with the time) and exit",
       Switch(&Options::startOver)},
  };
  return table;
}

const Option* Find(std::string_view name) {
  for (const Option& o : Table())
    if (name == o.name) return &o;
  return nullptr;
}

/// The checks that concern more than one option.
std::string CheckTogether(const Options& o, bool api) {
  // `yorla api` with no operation ends here. main takes a non-empty apiArgs as the sign of api
  // mode, so an empty list would fall through to the game's own commands.
  if (api && o.apiArgs.empty()) return "api needs an operation (yorla --help lists them)";
  if (o.train && !o.headless) return "--train runs headless: add --headless";
  if (o.pseudo && !o.apiHost.empty()) return "--pseudo and --api-host name two servers: choose one";
  // An empty tier means the option was not given. "all" passes only beside --train, and the error
  // line offers it under the same condition.
  if (!o.tier.empty() && !TryParseTier(o.tier) && !(o.train && o.tier == "all"))
    return "--tier needs a tier name such as WOOD, GOLD or PRO" + std::string(o.train ? ", or all" : "") + ", not \"" +
           o.tier + "\"";
  return {};
}

}  // namespace

// Walks the words once, left to right; a repeated option overwrites the earlier value. `api`
// counts only as the first word, and then words without leading dashes are gathered as the
// operation and its arguments, with options allowed between them.
Options ParseOptions(const std::vector<std::string>& a) {
  Options o;
  const bool api = !a.empty() && a[0] == "api";
  if (api) o.headless = true;
  for (size_t i = api ? 1 : 0; i < a.size() && o.error.empty(); ++i) {
    const std::string& arg = a[i];
    if (!arg.starts_with("--")) {
      if (api)
        o.apiArgs.push_back(arg);
      else
        o.error = "unknown argument \"" + arg + "\" (yorla --help lists the options)";
      continue;
    }
    // Only the first = splits, so "--scene=A=B" gives --scene the value "A=B". Without one, find
    // returns npos and substr takes the whole word.
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const Option* option = Find(name);
    if (!option) {
      o.error = "unknown option \"" + name + "\" (yorla --help lists the options)";
      continue;
    }
    std::string value;
    if (!option->value) {
      if (eq != std::string::npos) o.error = name + " takes no value";
    } else if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < a.size() && !a[i + 1].starts_with("--")) {
      // Moving i consumes the word. One that starts with two dashes is taken for the next option
      // instead, so such a value must be written with =. A single dash is accepted: "--frames -5"
      // reaches Whole and fails on the range.
      value = a[++i];
    } else {
      o.error = name + " needs a value (" + name + " " + option->value + ")";
    }
    if (!o.error.empty()) continue;
    // Catches "--prefs=" and an empty word. An empty string in Options means that the option was
    // not given, so letting one through would silently ignore it.
    if (option->value && value.empty())
      o.error = name + " needs a value (" + name + " " + option->value + ")";
    else
      o.error = option->apply(o, value);
  }
  // --help and --version answer whatever else the line holds.
  if (o.error.empty() && !o.help && !o.version) o.error = CheckTogether(o, api);
  return o;
}

std::string Usage() {
  std::string u =
      "usage: yorla [OPTION...]                 play (a window, or headless frames, a scenario, the trainer)\n"
      "       yorla api OPERATION [ARG...]      one call of the game server's API (README, \"API console\")\n";
  for (const Option& o : Table()) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Pads the left part to 32 characters, or by one space if it is longer: the 8 characters of "
    // --help" grow to 32, while 40 would become 41 instead of being cut.
    left.resize(std::max<size_t>(left.size() + 1, 32), ' ');
    u += left + o.help + "\n";
  }
  u += "Options take their value as --name VALUE or --name=VALUE.\n"
       "In the window: the mouse, a finger or Space is the finger; Escape goes back; F11 switches full screen.\n"
       "The game's files (YORLA_DATA, YORLA_ART and YORLA_SOUNDS name other folders):\n"
       "  data    " +
       engine::DataDir() + "\n  art     " + engine::Sprite::ArtDirectory() + "\n  sounds  " +
       engine::AudioClip::SoundDirectory() + "\n";
  return u;
}
