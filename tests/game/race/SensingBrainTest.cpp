#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/ObstacleMovement.h"
#include "game/race/RaceFixture.h"
#include "game/race/SensingBrain.h"

class SensingBrainTest : public RaceTest {
 protected:
  /// A still unit box on the obstacle layer with its centre at (x, y).
  engine::Node* Obstacle(float y, float x = 4.5f) {
    auto* n = scene_->CreateRoot("Obstacle");
    n->tag = "Obstacle";
    n->SetLayer(ObstacleMovement::kObstacleLayer);
    n->SetLocalPosition({x, y, 0});
    n->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::White();
    n->AddComponent<engine::BoxCollider2D>();
    n->AddComponent<ObstacleMovement>();
    return n;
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

TEST_F(SensingBrainTest, ShippedBrainsPressTowardsAFarObstacleOnlyWhenTheirDrawDaresIt) {
  // Straight above the ball, the obstacle closes in only if the ball presses: releasing risks nothing, so the balance
  // of the two risks always says brake and only riskTaking can say press.
  struct Case {
    const char* brain;
    bool boldDraw;  // riskTaking and distanceCoefficient at the top of the asset's ranges, else at the bottom
    float gap;      // from the ball's centre up to the obstacle's box
    bool presses;
  };
  const Case cases[] = {
      {"smart", true, 3.5f, true}, {"smart", true, 1, false}, {"smart", false, 3.5f, false},
      {"dumb", true, 3.5f, true},  {"dumb", true, 1, false},  {"dumb", false, 3.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.brain) + (c.boldDraw ? " bold" : " careful") + " gap " + std::to_string(c.gap));
    const auto* shipped = engine::AssetDatabase::Instance().Load<SensingBrain>(std::string("race/brains/") + c.brain);
    ASSERT_NE(shipped, nullptr);
    brain_.touchCoefficient = shipped->touchCoefficient;
    const auto end = [&](const BrainRange& r) { return c.boldDraw ? r.max : r.min; };
    brain_.riskTaking = end(shipped->riskTakingRange);
    brain_.distanceCoefficient = end(shipped->distanceCoefficientRange);
    brain_.distance = shipped->distanceRange.max;
    const engine::Vec3 at = ball_->node().position();
    engine::Node* obstacle = Obstacle(at.y + c.gap + 0.5f, at.x);
    EXPECT_EQ(Decide(), c.presses);
    engine_->scenes().Destroy(obstacle);
    Frames(1);
  }
}

TEST_F(SensingBrainTest, OnStartDrawsWhatTheAssetSaysAndASeedDrawsItAgain) {
  struct Drawn {
    float distanceCoefficient, distance, riskTaking;
    bool operator==(const Drawn&) const = default;
  };
  const auto start = [&](const SensingBrain& asset, uint32_t seed) {
    engine::Random::Seed(seed);
    auto copy = asset.Clone();
    auto& b = static_cast<SensingBrain&>(*copy);
    b.SetBall(ball_);
    b.OnStart();
    return Drawn{b.distanceCoefficient, b.distance, b.riskTaking};
  };
  const auto within = [](float v, const BrainRange& r) { return v >= r.min && v <= r.max; };
  for (const char* name : {"race/brains/smart", "race/brains/dumb"}) {
    SCOPED_TRACE(name);
    const auto* shipped = engine::AssetDatabase::Instance().Load<SensingBrain>(name);
    for (uint32_t seed : {1u, 2u, 3u}) {
      const Drawn d = start(*shipped, seed);
      EXPECT_TRUE(within(d.distanceCoefficient, shipped->distanceCoefficientRange)) << d.distanceCoefficient;
      EXPECT_TRUE(within(d.distance, shipped->distanceRange)) << d.distance;
      EXPECT_TRUE(within(d.riskTaking, shipped->riskTakingRange)) << d.riskTaking;
      EXPECT_TRUE(start(*shipped, seed) == d);
    }
  }
  // A range that is one value fixes it.
  SensingBrain pinned;
  pinned.distanceCoefficientRange = {1.1f, 1.1f};
  pinned.distanceRange = {4, 4};
  pinned.riskTakingRange = {0.25f, 0.25f};
  EXPECT_TRUE(start(pinned, 1) == (Drawn{1.1f, 4, 0.25f}));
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
