/*
 * Steps the engine by hand and calls RaceTimeout's state callbacks directly, with no state
 * machine, to check that its event fires once, kEndDelay seconds before the timeout.
 */
#include <gtest/gtest.h>

#include "game/race/RaceFixture.h"
#include "game/race/RaceTimeout.h"

TEST_F(RaceTest, RaceTimeoutCallsTheEndEarlyEnoughThatTheRaceIsOverByItsTimeout) {
  auto* n = scene_->CreateRoot("Timeout");
  auto* t = n->AddComponent<RaceTimeout>();
  t->timeout = 10;
  int calls = 0;
  t->onTimeout.AddListener(nullptr, [&] { ++calls; });
  t->OnStateEnter();
  // With the 3.5 s delay this is 6.5 * 60 = 390 frames; the loop runs 389, one short.
  const int framesBefore = static_cast<int>((10 - RaceTimeout::kEndDelay) * 60);
  for (int i = 0; i < framesBefore - 1; ++i) {
    engine_->Step(engine::kManualFrame);
    t->OnStateUpdate();
  }
  EXPECT_EQ(calls, 0);
  engine_->Step(engine::kManualFrame);
  t->OnStateUpdate();
  EXPECT_EQ(calls, 1) << "6.5 s in, so the race's end 3.5 s later comes at 10 s";
  for (int i = 0; i < 120; ++i) t->OnStateUpdate();
  EXPECT_EQ(calls, 1);
}
