/*
 * Runs the two looping animations frame by frame and samples the node's transform to see the
 * extremes they reach. Both take the node's own scale or position as their base when they are
 * enabled, move around it, and put it back exactly when they are disabled. The frame counts rest
 * on 60 frames to the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/object/Scene.h"
#include "game/showcase/PathLoop.h"
#include "game/showcase/PulseLoop.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class LoopTweensTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Loops");
    node_ = scene_->CreateRoot("Thing");
    // The node stays inactive while a test adds and configures a component, so the loop starts
    // with its final settings once the node is activated.
    node_->SetActive(false);
  }
  Scene* scene_ = nullptr;
  Node* node_ = nullptr;
};

// The factor 1.5 applies to the node's own scale, so x swings between 2 and 3 and y between 1 and
// 1.5. After 150 frames the pulse is near its peak; taking that as the new base would lift the
// second round's peak to about 4.5.
TEST_F(LoopTweensTest, APulseSwingsBetweenTheNodesScaleAndThePeakAndEndsWhereItBegan) {
  node_->SetLocalScale({2, 1, 1});
  auto* pulse = node_->AddComponent<PulseLoop>();
  pulse->scale = 1.5f;
  pulse->period = 1.f;
  node_->SetActive(true);

  for (int round = 0; round < 2; ++round) {
    float low = 1e9f, high = 0;
    for (int i = 0; i < 150; ++i) {  // two and a half pulses
      engine_->RunFrames(1);
      low = std::min(low, node_->localScale().x);
      high = std::max(high, node_->localScale().x);
      ASSERT_NEAR(node_->localScale().y, node_->localScale().x / 2, 1e-4f) << "every axis pulses alike";
    }
    EXPECT_NEAR(low, 2.f, 0.01f);
    EXPECT_NEAR(high, 3.f, 0.01f) << "the peak does not creep after a restart";
    // Switched off mid-pulse, the node goes back to its own scale; switched on, it pulses from there again.
    EXPECT_GT(node_->localScale().x, 2.5f);
    pulse->SetEnabled(false);
    EXPECT_FALSE(pulse->isPulsing());
    EXPECT_EQ(node_->localScale().x, 2.f);
    EXPECT_EQ(node_->localScale().y, 1.f);
    pulse->SetEnabled(true);
  }
}

TEST_F(LoopTweensTest, APathLoopGoesRoundItsPointsFromWhereTheNodeStandsAndBack) {
  Node* parent = scene_->CreateRoot("Parent");
  // The parent's offset tells the spaces apart: a loop that mixed up world and local positions
  // would be about 100 units off in x.
  parent->SetLocalPosition({100, 0, 0});
  node_->SetParent(parent, false);
  node_->SetLocalPosition({5, 5, 0});
  auto* loop = node_->AddComponent<PathLoop>();
  loop->points = {{2, 0}, {2, 2}, {0, 2}};
  loop->period = 2.f;
  node_->SetActive(true);

  // Offsets are taken from the node's own place, in its parent's space: the curve passes (7, 5), (7, 7), (5, 7).
  const Vec2 via[] = {{7, 5}, {7, 7}, {5, 7}};
  float nearest[] = {1e9f, 1e9f, 1e9f};
  // One frame short of the 120 that make up the 2-second round. The square path is about 8 units
  // long, or roughly 0.07 a frame, so a sample should fall within 0.12 of each point.
  for (int i = 0; i < 119; ++i) {
    engine_->RunFrames(1);
    for (int k = 0; k < 3; ++k)
      nearest[k] =
          std::min(nearest[k], std::hypot(node_->localPosition().x - via[k].x, node_->localPosition().y - via[k].y));
  }
  for (int k = 0; k < 3; ++k) EXPECT_LT(nearest[k], 0.12f) << "point " << k;
  engine_->RunFrames(1);  // one round done: back home, and round again
  EXPECT_NEAR(node_->localPosition().x, 5.f, 0.05f);
  EXPECT_NEAR(node_->localPosition().y, 5.f, 0.05f);
  engine_->RunFrames(40);
  EXPECT_GT(std::hypot(node_->localPosition().x - 5.f, node_->localPosition().y - 5.f), 1.f) << "it keeps going";

  loop->SetEnabled(false);
  EXPECT_FALSE(loop->isMoving());
  EXPECT_EQ(node_->localPosition().x, 5.f);
  EXPECT_EQ(node_->localPosition().y, 5.f);
}

TEST_F(LoopTweensTest, APathLoopWithoutPointsSaysSoAndStaysPut) {
  node_->SetLocalPosition({1, 2, 0});
  auto* loop = node_->AddComponent<PathLoop>();
  node_->SetActive(true);
  engine_->RunFrames(30);
  EXPECT_FALSE(loop->isMoving());
  EXPECT_EQ(node_->localPosition().x, 1.f);
  EXPECT_EQ(node_->localPosition().y, 2.f);
  EXPECT_TRUE(log_.Contains("Thing (PathLoop) :: no points; the node stays where it is"));
}

}  // namespace
