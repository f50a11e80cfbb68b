#include <gtest/gtest.h>

#include <set>

#include "engine/object/Asset.h"
#include "engine/object/SceneManager.h"
#include "game/race/AIBallConnector.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/DirectRaceSetup.h"
#include "game/race/InGameManager.h"
#include "game/race/JustInputBrain.h"
#include "game/race/PeriodicInputBrain.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceFixture.h"
#include "game/race/SensingBrain.h"

TEST_F(RaceTest, PeriodicBrainStartsReleasedThenPressesForTheGapAndReleasesForHalfOfIt) {
  Ball* b = MakeBall("AI", "AIBall");
  PeriodicInputBrain brain;
  brain.SetBall(b);
  brain.OnStart();
  ASSERT_GE(brain.inputGap, 0.5f);
  ASSERT_LE(brain.inputGap, 1.f);
  brain.inputGap = 0.5f;  // 30 frames: pressed 30, released 15
  std::string seen;
  for (int i = 0; i < 30 + 30 + 15 + 30 + 15; ++i) {
    engine_->Step(engine::kManualFrame);
    seen += brain.InputFlag() ? 'P' : 'r';
  }
  const std::string expected = std::string(29, 'r') + std::string(30, 'P') + std::string(15, 'r') +
                               std::string(30, 'P') + std::string(15, 'r') + "P";
  // The press comes in the frame whose time reaches the gap: released for the first 29 frames of a 30-frame gap.
  EXPECT_EQ(seen, expected);
  JustInputBrain always;
  EXPECT_TRUE(always.InputFlag());
}

/// The race scene as shipped, opened directly: nobody but DirectRaceSetup connects the opponents.
TEST_F(RaceTest, ARaceOpenedDirectlyConnectsNineOpponentsBeforeTheCountdownCollectsTheRacers) {
  engine_->scenes().LoadScene("InGame");
  engine_->RunFrames(2);
  auto connectors = engine::SceneManager::Instance().FindObjectsOfType<AIBallConnector>(true);
  ASSERT_EQ(connectors.size(), 9u);
  auto* dumb = engine::AssetDatabase::Instance().Load<BallControllerBrain>("race/brains/dumb");
  std::set<float> xs;
  for (AIBallConnector* c : connectors) {
    EXPECT_TRUE(c->isConnected());
    ASSERT_TRUE(c->ballController && c->ballController->brainInstance);
    // Below PRO every opponent is dumb.
    EXPECT_EQ(c->ballController->brain, dumb);
    ASSERT_TRUE(c->playerInfo && c->playerInfo->user);
    EXPECT_FALSE(c->playerInfo->user->username.empty());
    xs.insert(c->node().position().x);
  }
  EXPECT_GT(xs.size(), 5u) << "opponents stand at their own point of the swing, not on top of each other";
  auto* manager = engine::SceneManager::Instance().FindObjectOfType<InGameManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->ballList.size(), 10u);

  // A second pass finds them connected and leaves them alone (the loading screen's case).
  auto* setup = engine::SceneManager::Instance().FindObjectOfType<DirectRaceSetup>();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->ConnectOpponents(), 0);
}
