#include <gtest/gtest.h>

#include <string>

#include "engine/object/Asset.h"
#include "engine/object/Loader.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/BallController.h"
#include "game/race/FeverCapsule.h"
#include "game/race/MapChunk.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/RaceFixture.h"
#include "game/race/trainer/HumanPlayerBrain.h"

namespace {

class HumanPlayerBrainTest : public RaceTest {
 protected:
  /// The player's ball at the bottom, driven by `brain`; counts its deaths.
  void Race(HumanPlayerBrain* brain) {
    ball_ = MakeBall("Player", "PlayerBall", {0, -12, 0});
    ball_->OnBallHitObstacle.AddListener(this, [this] { ++deaths_; });
    Start(ball_);
    ball_->GetComponent<BallController>()->ConnectBrain(brain);
  }
  /// A chunk of the game without its capsules, so that no shield ever shows and only foresight carries the ball.
  engine::Node* Chunk(const std::string& name) {
    engine::Node* n = engine::Instantiate(engine::Loader::GetPrefab("race/chunks/" + name), {0, 0, 0});
    if (auto* chunk = n->GetComponent<MapChunk>()) chunk->SetPlayerBall(ball_);
    for (FeverCapsule* c : n->GetComponentsInChildren<FeverCapsule>(true)) engine_->scenes().Destroy(&c->node());
    Frames(1);
    return n;
  }
  /// Reads what the finger does each frame through the ball's controller.
  bool Finger() { return ball_->GetComponent<BallController>()->input.Value(); }

  Ball* ball_ = nullptr;
  int deaths_ = 0;
};

/// The shipped model without a person's errors: what it foresees is what the race does.
HumanPlayerBrain* Exact() {
  auto* b = engine::AssetDatabase::Instance().Load<HumanPlayerBrain>("race/brains/human");
  b->reactionTime = {0.25f, 0.25f};
  b->margin = {0.02f, 0.02f};
  b->timingError = 0;
  b->misjudgeChance = 0;
  return b;
}

}  // namespace

TEST_F(HumanPlayerBrainTest, WithoutAPersonsErrorsItForeseesTheRaceExactlyAndDiesOnNoChunk) {
  // Bars that sway, squares that pulse, spinning bars, rows of spikes: every kind of shape and motion.
  for (const char* chunk : {"L0_stairs", "L0_sway", "L1_twin_spinners", "L2_spike_rows", "L3_cross_field"}) {
    SCOPED_TRACE(chunk);
    TearDown();
    SetUp();
    Race(Exact());
    Chunk(chunk);
    for (int f = 0; f < 60 * 60 && ball_->node().position().y < 52; ++f) Frames(1);
    EXPECT_EQ(deaths_, 0);
    EXPECT_GE(ball_->node().position().y, 52) << "through the chunk within a minute";
  }
}

TEST_F(HumanPlayerBrainTest, TheFingerFollowsADecisionOneReactionTimeLaterAndStopsShortOfAWall) {
  Race(Exact());
  int frames = 0;
  while (!Finger() && frames < 60) {
    Frames(1);
    ++frames;
  }
  // Nothing ahead: it decides to go at its first look and the hand follows a quarter of a second later.
  EXPECT_NEAR(frames, 15, 1);
  // A wall across the whole swing: it stops short of it and waits.
  auto* wall = scene_->CreateRoot("Wall");
  wall->tag = "Obstacle";
  wall->layer = ObstacleMovement::kObstacleLayer;
  wall->SetLocalPosition({0, ball_->node().position().y + 8, 0});
  wall->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::White();
  wall->AddComponent<engine::BoxCollider2D>()->size = {12, 1};
  wall->AddComponent<ObstacleMovement>();
  Frames(90);  // the climb and the stop, before the ball's creep reaches the wall
  EXPECT_EQ(deaths_, 0);
  EXPECT_FALSE(Finger());
  EXPECT_GT(ball_->node().position().y, wall->position().y - 2) << "it came close before it stopped";
}
