#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "game/race/trainer/BalanceTrainer.h"

namespace {

/// What a player would compare: the course laid, and each racer's finish, deaths and place.
std::string Describe(const RaceRecord& r) {
  std::string s = "race " + std::to_string(r.raceLength) + "\n";
  for (const ChunkTrial& c : r.chunks) s += c.name + " " + std::to_string(c.deaths) + "\n";
  for (const BallTrial& b : r.balls)
    s += b.brain + " place " + std::to_string(b.place) + " finished " + std::to_string(b.finished) + " at " +
         std::to_string(b.finishTime) + " deaths " + std::to_string(b.deaths) + "\n";
  return s;
}

/// A fresh process: nothing loaded yet.
void FreshProcess() {
  engine::AssetDatabase::Instance().Clear();
  engine::Loader::ClearPrefabs();
}

}  // namespace

TEST(BalanceTrainer, TrialKOfABatchIsTheRaceItsSeedGivesAlone) {
  engine::Log::SetStderr(false);
  TrainerOptions options;
  options.player = "rhythm";
  // Two batches of two trials each, as RunTrainer runs them: the second trial must match its seed run alone.
  FreshProcess();
  RunTrial(Tier::WOOD, 1, options);
  const std::string second = Describe(RunTrial(Tier::WOOD, 2, options));
  FreshProcess();
  const std::string alone = Describe(RunTrial(Tier::WOOD, 2, options));
  EXPECT_EQ(second, alone);
  FreshProcess();
  engine::Log::SetStderr(true);
}
