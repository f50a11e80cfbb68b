#pragma once
#include <optional>
#include <string>
#include <vector>

/// The command line of the game binary. Every option is `--name value` or `--name=value`; a bad one leaves a
/// one-line message in `error` (exit status 2).
struct Options {
  bool help = false;
  bool version = false;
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
  bool startOver = false;
  /// A race record to play again (in the window, or headless with the result printed).
  std::string replay;
  /// Judge the race record read on standard input: headless, no audio, network or prefs; prints the place.
  bool verifyRecord = false;
  std::vector<std::string> apiArgs;  // "yorla api OPERATION ARGS..."
  std::string error;
};

/// `args` without the program's name. Checks every value: numbers against their range, names against the known
/// ones, and the folders that --capture and --demo write into, which must exist.
Options ParseOptions(const std::vector<std::string>& args);

/// What --help prints: every option on a line of its own, then the settings and the folders in force.
std::string Usage();
