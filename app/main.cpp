// The game binary: window or headless play, scenarios, the data check and the API console.
#include <yorla_version.h>

#include <cstdio>

#include "app/ApiConsole.h"
#include "app/GameRunner.h"
#include "app/Options.h"
#include "app/ReplayCommand.h"
#include "app/TrainerCommand.h"
#include "engine/object/DataCheck.h"
#include "gameserver/RaceVerifier.h"

// Dispatches on the parsed options, and the first match wins: with --check-data and --replay both
// given, only the data check runs. A bad command line ends in status 2 before any command starts.
int main(int argc, char** argv) {
  Options opt = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!opt.error.empty()) {
    std::fprintf(stderr, "yorla: %s\n", opt.error.c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("yorla %s\n", YORLA_VERSION);
    return 0;
  }
  if (opt.checkData) {
    auto errors = engine::CheckData();
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::printf("data check: %zu problem(s)\n", errors.size());
    return errors.empty() ? 0 : 1;
  }
  // Filled only when the first word was `api`; ParseOptions has already refused that word without
  // an operation.
  if (!opt.apiArgs.empty()) {
    YorlaAPI::ApiConsoleOptions console;
    console.apiHost = opt.apiHost;
    console.pseudo = opt.pseudo;
    console.prefsDir = opt.prefsDir;
    return YorlaAPI::RunApiConsole(opt.apiArgs, console);
  }
  if (opt.startOver) return StartOver(opt.prefsDir);
  if (opt.verifyRecord) return RunVerifyCommand();
  // Only the file and the headless flag are passed on, so --seed, --frames and the like do not
  // affect a replay.
  if (!opt.replay.empty()) return RunReplayCommand(opt.replay, opt.headless);
  if (opt.train) return RunTrainerCommand(opt.tier, opt.races, opt.seed, opt.brain, opt.player, opt.json);
  // launch.replay stays empty on this path; RunReplayCommand is what sets it, for a record played
  // in the window.
  GameLaunch launch;
  launch.headless = opt.headless;
  launch.frames = opt.frames;
  launch.seed = opt.seed;
  launch.prefsDir = opt.prefsDir;
  launch.script = opt.script;
  launch.capture = opt.capture;
  launch.scene = opt.scene;
  launch.lang = opt.lang;
  launch.apiHost = opt.apiHost;
  launch.pseudo = opt.pseudo;
  launch.demoDir = opt.demoDir;
  launch.tier = opt.tier;
  // The embedded server replays the races with this very binary, in a process of its own.
  launch.verifier = gameserver::ThisProgram();
  return RunGame(launch);
}
