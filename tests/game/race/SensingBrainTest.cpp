#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/RaceFixture.h"
#include "game/race/SensingBrain.h"

class SensingBrainTest : public RaceTest {
 protected:
  /// A fixed obstacle on the obstacle layer, right in the ball's way at `y`.
  void Obstacle(float y) {
    auto* n = scene_->CreateRoot("Obstacle");
    n->tag = "Obstacle";
    n->layer = ObstacleMovement::kObstacleLayer;
    n->SetLocalPosition({4.5f, y, 0});
    n->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::White();
    n->AddComponent<engine::BoxCollider2D>();
    n->AddComponent<ObstacleMovement>();
  }
  bool Decide() {
    Frames(1);
    return brain_.InputFlag();
  }
  void SetUp() override {
    RaceTest::SetUp();
    ball_ = MakeBall("AI", "AIBall", {4.5f, 0, 0});
    Frames(1);
    ball_->StartRace();  // the cap the brain weighs comes with the start
    Frames(1);
    brain_.SetBall(ball_);
    brain_.distance = 5;
    brain_.distanceCoefficient = 1;
    brain_.riskTaking = -10;  // decide on the risk balance alone
  }
  Ball* ball_ = nullptr;
  SensingBrain brain_;
};

TEST_F(SensingBrainTest, NothingAheadPressesAndObstaclesOutsideTheBoxDoNotCount) {
  EXPECT_TRUE(Decide());
  Obstacle(-3);  // wholly below the ball's centre
  Obstacle(9);   // wholly beyond the look-ahead distance
  EXPECT_TRUE(Decide());
}

TEST_F(SensingBrainTest, AStillObstacleRightAheadMakesTheBallBrake) {
  Obstacle(2.5f);
  EXPECT_FALSE(Decide());  // pressing closes in on it; releasing does not
}

TEST(SensingBrainMath, RelativePositionEndsAtTheBoxEdge) {
  // Straight above: the line leaves the box through its bottom side, half its height away from the centre.
  engine::Vec2 up = SensingBrain::RelativePosition({0, 0}, {0, 4}, {1, 0.5f});
  EXPECT_NEAR(up.x, 0, 1e-4);
  EXPECT_NEAR(up.y, 3.5f, 1e-4);
  // Straight to the right: through its left side.
  engine::Vec2 right = SensingBrain::RelativePosition({0, 0}, {3, 0}, {1, 0.5f});
  EXPECT_NEAR(right.x, 2, 1e-4);
  // Inside the box the vector points away from the obstacle.
  EXPECT_LT(SensingBrain::RelativePosition({0, 0}, {0, 0.2f}, {1, 0.5f}).y, 0);
  // Closing speed: a ball climbing at 5 towards a still obstacle above closes at 5.
  EXPECT_FLOAT_EQ(SensingBrain::RiskFactor({0, 5}, {0, 0}, {0, 3}, 0.5f), 5.f);
  EXPECT_FLOAT_EQ(SensingBrain::RiskFactor({0, 5}, {0, 0}, {0, 0.1f}, 0.5f), -5.f);
}
