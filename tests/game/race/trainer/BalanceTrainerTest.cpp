#include <gtest/gtest.h>

#include "engine/log/Log.h"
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

}  // namespace

TEST(BalanceTrainer, TrialKOfABatchIsTheRaceItsSeedGivesAlone) {
  engine::Log::SetStderr(false);
  TrainerOptions options;
  options.player = "rhythm";
  // A batch of two trials, as RunTrainer runs them: the second must match its seed run again after it.
  RunTrial(Tier::WOOD, 1, options);
  const std::string second = Describe(RunTrial(Tier::WOOD, 2, options));
  const std::string alone = Describe(RunTrial(Tier::WOOD, 2, options));
  EXPECT_EQ(second, alone);
  engine::Log::SetStderr(true);
}
