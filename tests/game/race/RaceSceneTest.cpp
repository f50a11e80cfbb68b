/*
 * Plays a whole shipped race from the loading screen with the touch held down. Every frame it
 * samples the opponents' vertical speed, and after the end it watches for titles that must not
 * appear and for the results that must.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/trainer/BalanceTrainer.h"
#include "game/rules/Tier.h"
#include "game/support/ShippedScenes.h"

namespace {

/// A WOOD race as the game opens one: the loading screen's set-up on top of the core scene, the player holding on.
class RaceScene : public ShippedScenes {
 protected:
  void SetUp() override {
    ShippedScenes::SetUp();
    engine::Random::Seed(3);
    LoadCore();
    StandAtTier(Tier::WOOD);
    engine_->scenes().LoadScene("Loading");
  }
  // Gives "-" while the node, its machine or a current state is missing, so it can be polled
  // before the race has loaded.
  std::string RaceState() const {
    engine::Node* n = engine_->scenes().FindNode("InGame/RaceMachine");
    auto* machine = n ? n->GetComponent<FiniteStateMachine>() : nullptr;
    return machine && machine->currentState() ? machine->currentState()->stateName : "-";
  }
};

TEST_F(RaceScene, BallsNeverSlideBackAndTheResultsFollowTheRaceWithoutTheDesignersPanel) {
  engine::Input::SetTouch(true, {360, 640});
  float slowest = 0;
  int downwardSteps = 0;
  bool panelSeen = false;
  std::vector<engine::Ref<Ball>> opponents;
  // At most 200 s of race; the check for AfterRace below tells a finished race from one that ran
  // out of frames.
  for (int frame = 0; frame < 60 * 200 && RaceState() != "AfterRace"; ++frame) {
    Frames(1);
    // The opponents are collected once, on the first frame on which the race machine has a state.
    if (opponents.empty() && RaceState() != "-")
      for (Ball* b : engine_->scenes().FindObjectsOfType<Ball>())
        if (b->node().CompareTag("AIBall")) opponents.emplace_back(b);
    for (const auto& ball : opponents) {
      // A ball that is gone, or has no body, counts as standing still.
      const float vy = ball && ball->rb ? ball->rb->velocity().y : 0;
      slowest = std::min(slowest, vy);
      downwardSteps += vy < 0;
    }
  }
  ASSERT_EQ(opponents.size(), 9u);
  ASSERT_EQ(RaceState(), "AfterRace");
  EXPECT_EQ(downwardSteps, 0) << "an AI ball braked below zero, down to " << slowest;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    Frames(1);
    for (const char* title : {"FINISH!", "RACE OVER", "TIME UP!", "RACE AGAIN"})
      panelSeen = panelSeen || Showing(title);
  }
  EXPECT_FALSE(panelSeen) << "the designers' end-of-race panel showed in a race";
  EXPECT_TRUE(Showing("Results") || engine_->scenes().FindNode("InGame/AfterRace/Results")->activeInHierarchy());
}

}  // namespace
