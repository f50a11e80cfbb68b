#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/object/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/time/Time.h"

using namespace engine;
using namespace physics_test;

namespace {

class Thrower : public Component {
 public:
  void OnTriggerEnter2D(Collider2D&) override { throw std::runtime_error("boom"); }
};

/// Which hooks ran in which frame, in order.
class OrderProbe : public Component {
 public:
  std::vector<std::string> calls;
  void Update() override { calls.push_back("Update@" + std::to_string(Time::frameCount())); }
  void OnTriggerEnter2D(Collider2D&) override { calls.push_back("Trigger@" + std::to_string(Time::frameCount())); }
};

}  // namespace

using Triggers = PhysicsTest;

TEST_F(Triggers, DispatchedOncePerContactWithTheOtherSidesTagLayerAndParent) {
  Node* chunk = Make("Chunk", {0, 0});
  Node* spike = Box("Spike", {0, 3}, {2, 0.5f}, chunk);
  Node* ball = Ball("Ball", {0, 0});
  Body(ball).SetVelocity({0, 6});  // 0.1 a frame: overlaps the spike for about 12 frames
  float heightAtHit = 0;
  Log(ball).react = [&](Collider2D&) { heightAtHit = ball->position().y; };
  auto* probe = ball->AddComponent<OrderProbe>();

  engine_->RunFrames(60);

  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"Spike|Obstacle|9|Chunk"});
  EXPECT_EQ(Log(spike).hits, std::vector<std::string>{"Ball|PlayerBall|8|-"});
  // Reported in the physics phase right after the body first overlaps, with its place already written back:
  // the shapes meet once the ball is above 3 - 0.25 - 0.45 = 2.3.
  EXPECT_GT(heightAtHit, 2.3f);
  EXPECT_LE(heightAtHit, 2.5f + 1e-4f);
  // Dispatched in the physics phase, before the Update of the same frame.
  auto& calls = probe->calls;
  auto trigger = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("Trigger@", 0) == 0; });
  ASSERT_NE(trigger, calls.end());
  ASSERT_NE(trigger + 1, calls.end());
  EXPECT_EQ(*(trigger + 1), "Update@" + trigger->substr(8));
  EXPECT_GT(ball->position().y, 5.9f);  // a trigger pushes nothing
}

TEST_F(Triggers, HandlersMayStopBodiesAndSwitchCollidersBecauseTheStepIsOver) {
  Node* spike = Box("Spike", {0, 2}, {2, 0.5f});
  Node* ball = Ball("Ball", {0, 0});
  Body(ball).SetVelocity({0, 6});
  // What a ball does when it dies: Box2D ignores (or asserts on) these while it is stepping.
  Log(ball).react = [&](Collider2D& other) {
    Body(ball).SetVelocity({0, 0});
    Body(ball).SetBodyType(RigidbodyType2D::Kinematic);
    other.SetEnabled(false);
  };
  engine_->RunFrames(30);
  ASSERT_EQ(Log(ball).hits.size(), 1u);
  float stoppedAt = ball->position().y;
  engine_->RunFrames(30);
  EXPECT_EQ(ball->position().y, stoppedAt);
  EXPECT_TRUE(Body(ball).isKinematic());
  EXPECT_FALSE(Shape(spike).inWorld());
}

TEST_F(Triggers, AThrowingHandlerIsLoggedAndTheOtherComponentsStillHearIt) {
  Box("Spike", {0, 0}, {1, 1});
  Node* ball = Make("Ball", {0, 0});
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->SetTrigger(true);
  ball->AddComponent<Thrower>();
  ball->AddComponent<TriggerLog>();
  engine_->RunFrames(2);
  EXPECT_EQ(Log(ball).hits.size(), 1u);
  EXPECT_TRUE(log_.Contains("Ball (Component) OnTriggerEnter2D: boom")) << ::testing::PrintToString(log_.Texts());
}

/// The ways a collider stops touching: its component switched off, or its node deactivated.
struct SwitchCase {
  const char* name;
  std::function<void(Node*, bool)> set;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchedOff : public PhysicsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchedOff, ColliderStopsTouchingAtOnceAndTouchesAgainWhenBackOn) {
  Node* ball = Ball("Ball", {0, 0});
  Node* spike = Box("Spike", {0, 0.5f}, {1, 1});
  GetParam().set(spike, false);  // switched off before the first step
  engine_->RunFrames(3);
  EXPECT_TRUE(Log(ball).hits.empty());
  EXPECT_TRUE(Log(spike).hits.empty());

  GetParam().set(spike, true);
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits.size(), 1u);
  EXPECT_TRUE(Shape(ball).IsTouching(Shape(spike)));

  GetParam().set(spike, false);
  EXPECT_FALSE(Shape(ball).IsTouching(Shape(spike)));  // at once, not at the next step
  EXPECT_EQ(Physics2D::OverlapBox({0, 0.5f}, {0.2f, 0.2f}, 0, LayerBit(9)), nullptr);
  engine_->RunFrames(3);
  EXPECT_EQ(Log(ball).hits.size(), 1u);

  // A ball resting this long would be asleep in Box2D: the returning collider must still reach it.
  engine_->RunFrames(60);
  GetParam().set(spike, true);
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits.size(), 2u);
  EXPECT_EQ(Log(spike).hits.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Triggers, SwitchedOff,
                         ::testing::Values(SwitchCase{"ComponentSwitch",
                                                      [](Node* n, bool on) {
                                                        n->GetComponent<Collider2D>()->SetEnabled(on);
                                                      }},
                                           SwitchCase{"NodeActivation", [](Node* n, bool on) { n->SetActive(on); }}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Triggers, AColliderSwitchedOffByAnEarlierHandlerIsSkipped) {
  // Two obstacles meet the ball in the same step; the ball dies on the first and switches its trigger off.
  Node* left = Box("Left", {-0.4f, 3}, {1, 1});
  Node* right = Box("Right", {0.4f, 3}, {1, 1});
  Node* ball = Ball("Ball", {0, 0});
  Log(ball).react = [&](Collider2D&) { Shape(ball).SetEnabled(false); };
  engine_->RunFrames(2);
  ball->SetPosition({0, 3, 0});
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits.size(), 1u);
  // The obstacle of the first contact may have heard it before the ball did; the second must not.
  EXPECT_LE(Log(left).hits.size() + Log(right).hits.size(), 1u);
  EXPECT_EQ(world_->lastStep().triggers, 1);
}

TEST_F(Triggers, IgnoredLayerPairsNeverTouch) {
  Node* ball = Ball("Ball", {0, 0});           // layer 8
  Node* spike = Box("Spike", {0, 0}, {1, 1});  // layer 9
  Node* checkpoint = Box("CheckPoint", {0, 0}, {1, 1}, nullptr, 3, "CheckPoint");
  world_->IgnoreLayerCollision(8, 9);
  engine_->RunFrames(2);
  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"CheckPoint|CheckPoint|3|-"});
  EXPECT_TRUE(world_->GetIgnoreLayerCollision(9, 8));

  world_->IgnoreLayerCollision(9, 8, false);
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits.size(), 2u);
  EXPECT_TRUE(Shape(ball).IsTouching(Shape(spike)));
  EXPECT_TRUE(Shape(ball).IsTouching(Shape(checkpoint)));
}

TEST_F(Triggers, AColliderSwitchedOnByAHandlerIsReportedInTheNextFrame) {
  Node* ball = Ball("Ball", {0, 0});
  Box("Spike", {0, 3}, {2, 0.5f});
  Node* capsule = Box("Capsule", {0, 3}, {0.5f, 0.5f}, nullptr, 9, "Capsule");
  Shape(capsule).SetEnabled(false);
  Body(ball).SetVelocity({0, 6});
  int frameOfSpike = -1;
  Log(ball).react = [&](Collider2D& other) {
    if (other.node().name == "Spike") {
      frameOfSpike = static_cast<int>(Time::frameCount());
      Shape(capsule).SetEnabled(true);  // already overlapping the ball
    }
  };
  engine_->RunUntil([&] { return frameOfSpike >= 0; }, 2.f);
  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"Spike|Obstacle|9|-"});
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits, (std::vector<std::string>{"Spike|Obstacle|9|-", "Capsule|Capsule|9|-"}));
}

// A collider whose node never moves is looked at only when something marks it: each setter must, or its change is
// lost. Each case has a column of its own: a spike ahead of a ball that climbs through it.
TEST_F(Triggers, ASettersChangeToAStillColliderTakesEffectInTheNextPhase) {
  struct Case {
    const char* name;
    std::function<void(Node& spike, Node& ball)> change;
    float spikeX, spikeWidth;  // from the ball's column
    bool hit, passes;
  };
  const Case cases[] = {
      {"nothing changed", [](Node&, Node&) {}, 0, 2, true, true},
      {"the spike's layer set to one the ball ignores", [](Node& spike, Node&) { spike.SetLayer(10); }, 0, 2, false,
       true},
      {"the spike's box, off the path, grown into it",
       [](Node& spike, Node&) {
         spike.GetComponent<BoxCollider2D>()->SetSize({8, 0.5f});
       },
       2.5f, 1, true, true},
      {"the spike's box shifted off the path",
       [](Node& spike, Node&) {
         spike.GetComponent<BoxCollider2D>()->SetOffset({5, 0});
       },
       0, 2, false, true},
      {"the ball's circle made solid", [](Node&, Node& ball) { Shape(&ball).SetTrigger(false); }, 0, 2, false, false},
  };
  world_->IgnoreLayerCollision(8, 10);
  struct Column {
    Node *spike, *ball;
  };
  std::vector<Column> columns;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 20.f * static_cast<float>(i);
    columns.push_back({Box("Spike" + std::to_string(i), {x + cases[i].spikeX, 3}, {cases[i].spikeWidth, 0.5f}),
                       Ball("Ball" + std::to_string(i), {x, 0})});
  }
  engine_->RunFrames(1);  // all are in the world, and nothing waits to be synced
  for (size_t i = 0; i < std::size(cases); ++i) {
    cases[i].change(*columns[i].spike, *columns[i].ball);
    Body(columns[i].ball).SetVelocity({0, 6});
  }
  engine_->RunFrames(60);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(!Log(columns[i].ball).hits.empty(), cases[i].hit);
    // A trigger passes through whatever it meets; a solid ball is stopped by the spike.
    EXPECT_EQ(columns[i].ball->position().y > 5.f, cases[i].passes);
  }
}
