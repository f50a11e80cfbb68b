// The game binary: window or headless play, scenarios, the data check and the API console.
#include <cstdio>
#include <exception>

#include "app/Options.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/DataCheck.h"
#include "engine/object/Loader.h"
#include "engine/time/Engine.h"
#include "game/server/ApiConsole.h"

int main(int argc, char** argv) {
  Options opt = ParseOptions(argc, argv);
  if (!opt.error.empty()) {
    std::fprintf(stderr, "yorla: %s\n", opt.error.c_str());
    return 2;
  }
  if (opt.checkData) {
    auto errors = engine::CheckData();
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::printf("data check: %zu problem(s)\n", errors.size());
    return errors.empty() ? 0 : 1;
  }
  if (!opt.apiArgs.empty()) {
    YorlaAPI::ApiConsoleOptions console;
    console.apiHost = opt.apiHost;
    console.pseudo = opt.pseudo;
    console.prefsDir = opt.prefsDir;
    return YorlaAPI::RunApiConsole(opt.apiArgs, console);
  }
  if (opt.seed) engine::Random::Seed(*opt.seed);
  try {
    engine::Engine eng;
    eng.scenes().LoadScene("Core");
    if (!opt.scene.empty()) eng.scenes().LoadScene(opt.scene);
    if (!opt.headless) engine::Log::Info("No window yet: running headless");
    eng.RunFrames(opt.frames < 0 ? 120 : opt.frames);
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "yorla: %s\n", e.what());
    return 2;
  }
  return 0;
}
