/*
 * Fills the trainer's options from parsed command-line values, runs the races and writes a single
 * report to stdout. The tier is settled first, so a bad name returns before the platform or the
 * log is touched.
 */
#include "app/TrainerCommand.h"

#include <cstdio>

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/platform/Platform.h"
#include "game/race/trainer/BalanceTrainer.h"

int RunTrainerCommand(const std::string& tier, int races, std::optional<unsigned> seed, const std::string& brain,
                      const std::string& player, bool json) {
  TrainerOptions options;
  if (tier.empty() || tier == "all") {
    for (int t = 0; t < tierCount; ++t) options.tiers.push_back(static_cast<Tier>(t));
  } else if (auto t = TryParseTier(tier)) {
    options.tiers.push_back(*t);
  } else {
    std::fprintf(stderr, "yorla: --tier needs a tier name such as WOOD, GOLD or PRO, or all, not \"%s\"\n",
                 tier.c_str());
    return 2;
  }
  options.races = races;
  // Without a seed the trainer gets seed 1, so repeated unseeded runs start from the same one.
  options.seed = seed.value_or(1);
  options.brain = brain;
  options.player = player;
  // Trials never touch the player's own store, and their log lines would drown the report.
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  std::vector<TierReport> reports;
  try {
    reports = RunTrainer(options);
  } catch (const engine::LoadError& e) {
    // This path returns early, so it must turn the log back on itself, ahead of the error line.
    engine::Log::SetStderr(true);
    std::fprintf(stderr, "yorla: %s\n", e.what());
    return 2;
  }
  engine::Log::SetStderr(true);
  const std::string header = TrainerHeader(options);
  const std::string out = json ? FormatReportJson(reports, header) : FormatReport(reports, header);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
