// From the game's process start to the first frame of the home screen, launched as a player launches it (the
// start-up scene, its loading bar and sign-in), on the embedded default and on the pseudo server, each on a fresh
// prefs folder (the consent notice tapped away, the store made) and on one an earlier launch left. The embedded
// default may come at most 50 ms after the pseudo server.
//
// Arg 0 runs headless (frames as fast as the machine steps them, real time only while a request is out); arg 1 in a
// window, paced at 60 frames a second as a player sees it (needs a display, a virtual one will do).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/TempDir.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// The scenario's line once the home scene stands: its first frame is drawn in the same step.
constexpr const char* kHomeLine = "ok   ";
constexpr const char* kHomeStep = R"(waitFor {"scene":"Lobby"})";

constexpr const char* kFirstLaunch = R"([
  {"waitFor": {"scene": "Startup"}, "timeout": 30},
  {"waitFor": {"text": "Agree"}, "timeout": 10},
  {"wait": 0.5},
  {"tapText": "Agree"},
  {"waitFor": {"scene": "Lobby"}, "timeout": 30}
])";
constexpr const char* kLaterLaunch = R"([
  {"waitFor": {"scene": "Startup"}, "timeout": 30},
  {"waitFor": {"scene": "Lobby"}, "timeout": 30}
])";

void Write(const fs::path& file, const char* text) { std::ofstream(file) << text; }

/// Runs the game on `prefs` with `script`; the seconds from its start to the home screen's line, or a negative
/// number when the scenario failed or the game did not say so.
double LaunchToHome(const std::vector<std::string>& options, const fs::path& prefs, const fs::path& script) {
  std::vector<std::string> args = {YORLA_GAME_BIN, "--seed",       "1", "--prefs", prefs.string(),
                                   "--script",     script.string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const auto start = Steady::now();
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  double seconds = -1;
  std::string text;
  char buffer[4096];
  for (ssize_t n; spawned && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
    const auto at = text.find(kHomeStep);
    if (at == std::string::npos) continue;
    const auto lineStart = text.rfind('\n', at);
    if (text.compare(lineStart == std::string::npos ? 0 : lineStart + 1, 5, kHomeLine) == 0)
      seconds = std::chrono::duration<double>(Steady::now() - start).count();
    break;
  }
  ::close(out[0]);
  if (spawned) {
    int status = 0;
    ::waitpid(pid, &status, 0);  // the game's shutdown is not part of the figure
  }
  return seconds;
}

void Launches(benchmark::State& state, bool pseudo, bool fresh) {
  const bool window = state.range(0) == 1;
  if (window && !std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under one (Xvfb will do) for the window's figures");
    return;
  }
  test_support::TempDir dir("yorla-startup-bench");
  const fs::path first = dir.path() / "first.json", later = dir.path() / "later.json";
  Write(first, kFirstLaunch);
  Write(later, kLaterLaunch);
  std::vector<std::string> options;
  if (!window) options.push_back("--headless");
  if (pseudo) options.push_back("--pseudo");
  const fs::path kept = dir.path() / "kept";
  std::vector<std::string> setUp = {"--headless"};
  if (pseudo) setUp.push_back("--pseudo");
  if (!fresh && LaunchToHome(setUp, kept, first) < 0) {
    state.SkipWithError("the first launch did not reach the home screen");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    const fs::path prefs = fresh ? dir.path() / ("fresh-" + std::to_string(round++)) : kept;
    const double seconds = LaunchToHome(options, prefs, fresh ? first : later);
    if (seconds < 0) {
      state.SkipWithError("the launch did not reach the home screen");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void EmbeddedFresh(benchmark::State& state) { Launches(state, false, true); }
void EmbeddedExisting(benchmark::State& state) { Launches(state, false, false); }
void PseudoFresh(benchmark::State& state) { Launches(state, true, true); }
void PseudoExisting(benchmark::State& state) { Launches(state, true, false); }

// Launches are noisy on a busy machine: the median of a few repetitions is the figure to compare.
#define LAUNCH_BENCH(fn)              \
  BENCHMARK(fn)                       \
      ->Arg(0)                        \
      ->Arg(1)                        \
      ->UseManualTime()               \
      ->Unit(benchmark::kMillisecond) \
      ->Iterations(3)                 \
      ->Repetitions(5)                \
      ->ReportAggregatesOnly(true)
LAUNCH_BENCH(EmbeddedFresh);
LAUNCH_BENCH(PseudoFresh);
LAUNCH_BENCH(EmbeddedExisting);
LAUNCH_BENCH(PseudoExisting);

}  // namespace

BENCHMARK_MAIN();
