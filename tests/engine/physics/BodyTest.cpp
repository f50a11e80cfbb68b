#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"
#include "engine/time/Time.h"

using namespace engine;
using namespace physics_test;

using Bodies = PhysicsTest;

/// Who is moved by code onto whom, and how the world carries bodies to their nodes.
struct MoveCase {
  const char* name;
  bool moveBall;  // else the obstacle (a collider without a body) moves onto the resting ball
  FollowMode mode;
  int framesUntilHit;
  float distance;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovedByCode : public PhysicsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovedByCode, NodeIsFollowedInTheNextStepAndTouchesThere) {
  const MoveCase& k = GetParam();
  world_->settings().rigidbodyFollow = k.mode;
  world_->settings().colliderFollow = k.mode;
  Node* ball = Ball("Ball", {0, 0});
  // The obstacle hangs off a turned, scaled parent: its world place comes out of rounding-prone maths.
  Node* chunk = Make("Chunk", {0, k.distance});
  chunk->SetLocalRotation(30.f);
  chunk->SetLocalScale({2, 2, 1});
  Node* spike = Box("Spike", {0, 0}, {0.25f, 0.25f}, chunk);

  engine_->RunFrames(120);  // long enough for Box2D to put a resting body to sleep, were it allowed to
  EXPECT_EQ(world_->lastStep().teleports, 0) << "nothing moved, nothing may be set";
  EXPECT_EQ(world_->lastStep().velocityFollows, 0);
  EXPECT_TRUE(Log(ball).hits.empty());

  if (k.moveBall)
    ball->SetPosition({0, k.distance, 0});
  else
    chunk->SetPosition({0, 0, 0});
  int frames = 0;
  while (Log(ball).hits.empty() && frames < 5) {
    engine_->RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, k.framesUntilHit);
  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"Spike|Obstacle|9|Chunk"});
  EXPECT_EQ(Log(spike).hits.size(), 1u);
  if (k.moveBall) {
    EXPECT_NEAR(Body(ball).position().y, k.distance, 1e-4f);
    EXPECT_NEAR(ball->position().y, k.distance, 1e-4f);  // written back where code put it
  }
  engine_->RunFrames(2);
  EXPECT_EQ(world_->lastStep().teleports + world_->lastStep().velocityFollows, 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, MovedByCode,
                         ::testing::Values(MoveCase{"BallTeleported", true, FollowMode::Teleport, 1, 6.f},
                                           MoveCase{"ObstacleTeleported", false, FollowMode::Teleport, 1, 6.f},
                                           // A long move teleports even when bodies follow by velocity.
                                           MoveCase{"BallFarInVelocityMode", true, FollowMode::Velocity, 1, 6.f},
                                           // A short one is carried over the step, so the contact shows one step later.
                                           MoveCase{"BallNearByVelocity", true, FollowMode::Velocity, 2, 0.95f},
                                           MoveCase{"ObstacleNearByVelocity", false, FollowMode::Velocity, 2, 0.95f}),
                         [](const auto& test) { return std::string(test.param.name); });

/// The race's rule: x = 4.5 cos(angle) and y + 0.002 set on the node every frame, the climb by the body's speed.
class RacePlacement : public PhysicsTest, public ::testing::WithParamInterface<FollowMode> {};

TEST_P(RacePlacement, CodePlacementAndBodySpeedAddUpExactly) {
  world_->settings().rigidbodyFollow = GetParam();
  Node* ball = Ball("Ball", {4.5f, 0});
  Rigidbody2D& rb = Body(ball);
  rb.SetVelocity({0, 3});
  float angle = 0, lastX = 4.5f, lastY = 0, worstX = 0, worstY = 0;
  ball->AddComponent<Mover>()->update = [&] {
    // What the physics phase of this frame left: the code's x, and the code's y plus one step of climbing.
    worstX = std::max(worstX, std::fabs(ball->position().x - lastX));
    worstY = std::max(worstY, std::fabs(ball->position().y - (lastY + 3.f * kManualFrame)));
    lastX = 4.5f * std::cos(angle);
    lastY = ball->position().y + 0.002f;
    ball->SetPosition({lastX, lastY, 0});
    angle += Time::deltaTime() * 2.5f;
  };
  engine_->RunFrames(60);
  EXPECT_NEAR(ball->position().y, 60 * (0.002f + 3.f / 60.f), 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 0.f, 1e-4f);
  EXPECT_NEAR(rb.velocity().y, 3.f, 1e-4f);
  EXPECT_LE(worstY, 1e-5f);
  if (GetParam() == FollowMode::Teleport)
    EXPECT_EQ(worstX, 0.f);
  else
    EXPECT_LE(worstX, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, RacePlacement, ::testing::Values(FollowMode::Teleport, FollowMode::Velocity),
                         [](const auto& test) {
                           return std::string(test.param == FollowMode::Teleport ? "Teleport" : "Velocity");
                         });

TEST_F(Bodies, KinematicBodiesIgnoreForcesAndGravityDynamicOnesFeelThem) {
  Node* falling = Make("Falling", {0, 0});
  Rigidbody2D& rb = *falling->AddComponent<Rigidbody2D>();
  rb.gravityScale = 1;
  falling->AddComponent<CircleCollider2D>();
  Node* floating = Make("Floating", {5, 0});
  floating->AddComponent<Rigidbody2D>();  // gravityScale 0 by default

  engine_->RunFrames(60);
  // Semi-implicit Euler: the sum of k * g * dt^2 for k = 1..60.
  EXPECT_NEAR(falling->position().y, -9.81f * 1830.f / 3600.f, 1e-3f);
  EXPECT_EQ(floating->position().y, 0.f);

  rb.SetBodyType(RigidbodyType2D::Kinematic);
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_EQ(rb.velocity(), Vec2(0, 0));
  float y = falling->position().y;
  falling->AddComponent<Mover>()->update = [&] { rb.AddForce({0, 500}); };
  engine_->RunFrames(30);
  EXPECT_EQ(falling->position().y, y);

  rb.SetKinematic(false);
  engine_->RunFrames(2);
  EXPECT_GT(falling->position().y, y) << "dynamic again: the pushes move it";
}

/// Mass is the component's, whatever the shapes' areas.
struct ForceCase {
  const char* name;
  float mass;
  float boxSize;  // 0: no collider
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class ForceOverMass : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceOverMass, AForceChangesTheVelocityByForceOverMassForOneStep) {
  Node* n = Make("Body", {0, 0});
  Rigidbody2D& rb = *n->AddComponent<Rigidbody2D>();
  rb.mass = GetParam().mass;
  if (GetParam().boxSize > 0) n->AddComponent<BoxCollider2D>()->SetSize({GetParam().boxSize, GetParam().boxSize});
  engine_->RunFrames(1);

  rb.AddForce({8, 0});
  engine_->RunFrames(1);
  float dv = 8.f / GetParam().mass * kManualFrame;
  EXPECT_NEAR(rb.velocity().x, dv, 1e-5f);
  EXPECT_NEAR(n->position().x, dv * kManualFrame, 1e-6f);

  engine_->RunFrames(1);  // the world cleared the force after the step
  EXPECT_NEAR(rb.velocity().x, dv, 1e-5f);
  EXPECT_NEAR(n->position().x, 2 * dv * kManualFrame, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ForceOverMass,
                         ::testing::Values(ForceCase{"NoShape", 1, 0}, ForceCase{"SmallBox", 4, 0.9f},
                                           ForceCase{"LargeBox", 2, 10}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Bodies, AFrameWithoutGameTimeDoesNotStep) {
  Node* n = Ball("Ball", {0, 0});
  Body(n).SetVelocity({0, 6});
  Time::SetTimeScale(0);
  engine_->RunFrames(10);
  EXPECT_EQ(n->position().y, 0.f);
  Time::SetTimeScale(1);
  engine_->RunFrames(1);
  EXPECT_NEAR(n->position().y, 0.1f, 1e-5f);
}

TEST_F(Bodies, TheBodyGoesWithTheComponentAndComesBackWithItsVelocity) {
  Node* n = Ball("Ball", {0, 0});
  Rigidbody2D& rb = Body(n);
  rb.SetVelocity({0, 6});
  engine_->RunFrames(1);
  EXPECT_EQ(world_->bodyCount(), 1);

  rb.SetEnabled(false);
  EXPECT_FALSE(rb.simulated());
  // Its collider is now on a body of its own and stays where the node is.
  EXPECT_EQ(world_->bodyCount(), 1);
  EXPECT_EQ(Shape(n).attachedRigidbody(), nullptr);
  engine_->RunFrames(5);
  EXPECT_NEAR(n->position().y, 0.1f, 1e-5f);

  rb.SetEnabled(true);
  EXPECT_EQ(Shape(n).attachedRigidbody(), &rb);
  EXPECT_EQ(world_->bodyCount(), 1);
  engine_->RunFrames(1);
  EXPECT_NEAR(n->position().y, 0.2f, 1e-5f);

  engine_->scenes().Destroy(n);
  engine_->RunFrames(1);
  EXPECT_EQ(world_->bodyCount(), 0);
}

TEST_F(Bodies, ALongFrameIsSteppedInPiecesSoFastBodiesKeepTheirSpeed) {
  Node* n = Ball("Ball", {0, 0});
  Body(n).SetVelocity({0, 12});
  Node* wall = Box("Wall", {0, 1.5f}, {4, 0.1f});  // thinner than one 0.25 s step at 12 units/s
  engine_->Step(0.25f);  // one step would be cut to 2 units (Box2D's cap) and slow the body down
  EXPECT_NEAR(n->position().y, 3.f, 1e-4f);
  EXPECT_NEAR(Body(n).velocity().y, 12.f, 1e-4f);
  EXPECT_EQ(Log(wall).hits.size(), 1u);
}
