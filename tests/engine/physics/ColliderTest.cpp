#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "PhysicsFixture.h"
#include "engine/object/Scene.h"
#include "engine/physics/Physics2D.h"
#include "engine/time/Time.h"

using namespace engine;
using namespace physics_test;

using Colliders = PhysicsTest;

namespace {
// Probes a point with a box 0.02 wide. The query hands back a single collider, so the point should
// lie where no other shape could be returned instead. An empty place gives false.
bool Hits(Vec2 at, Node* expected) {
  Collider2D* c = Physics2D::OverlapBox(at, {0.02f, 0.02f}, 0);
  return c && &c->node() == expected;
}
}  // namespace

TEST_F(Colliders, AColliderOnAChildIsAShapeOfTheParentsBody) {
  Node* ball = Make("Ball", {0, 0});
  Rigidbody2D& rb = *ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<TriggerLog>();
  Node* sensor = Make("Sensor", {0, 2}, ball);
  auto* circle = sensor->AddComponent<CircleCollider2D>();
  circle->SetRadius(0.3f);
  circle->SetTrigger(true);
  sensor->AddComponent<TriggerLog>();
  Node* wall = Box("Wall", {3, 2}, {0.5f, 4}, nullptr, 0, "Wall");
  Rigidbody2D* seenBody = nullptr;
  Log(wall).react = [&](Collider2D& other) { seenBody = other.attachedRigidbody(); };

  EXPECT_EQ(circle->attachedRigidbody(), &rb);
  EXPECT_EQ(world_->bodyCount(), 2) << "the ball's body and the wall's own one";
  rb.SetVelocity({3, 0});
  engine_->RunFrames(70);  // the sensor (x + 0.3) reaches the wall (3 - 0.25) after 49 frames and passes it

  EXPECT_EQ(Log(sensor).hits, std::vector<std::string>{"Wall|Wall|0|-"});
  EXPECT_EQ(Log(ball).hits, std::vector<std::string>{"Wall|Wall|0|-"}) << "the body's node hears its shapes";
  EXPECT_EQ(Log(wall).hits, std::vector<std::string>{"Sensor|Untagged|0|Ball"});
  EXPECT_EQ(seenBody, &rb);
  EXPECT_TRUE(Hits({ball->position().x, 2}, sensor)) << "the shape moved with the body";

  // Without the body the collider stands on its own at its node; with it again it is the body's shape again.
  rb.SetEnabled(false);
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  EXPECT_TRUE(Hits({ball->position().x, 2}, sensor));
  rb.SetEnabled(true);
  EXPECT_EQ(circle->attachedRigidbody(), &rb);
  EXPECT_EQ(world_->bodyCount(), 2);
}

TEST_F(Colliders, ABodyAddedLaterTakesTheCollidersBelowIt) {
  Node* parent = Make("Parent", {0, 0});
  Node* child = Make("Child", {1, 0}, parent);
  auto* circle = child->AddComponent<CircleCollider2D>();
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  auto* rb = parent->AddComponent<Rigidbody2D>();
  EXPECT_EQ(circle->attachedRigidbody(), rb);
  // One body in all: the one the collider stood on before has to go when the parent's takes over.
  EXPECT_EQ(world_->bodyCount(), 1);
  rb->SetVelocity({0, 6});
  engine_->RunFrames(10);
  // 6 units a second for 10 frames of 1/60 s is 1 unit, which the child shares although only the
  // parent has a body.
  EXPECT_NEAR(child->position().y, 1.f, 1e-4f);
  EXPECT_TRUE(Hits({1, 1}, child));
}

TEST_F(Colliders, ShapesTakeTheNodesLossyScale) {
  Node* parent = Make("Parent", {0, 0});
  parent->SetLocalScale({2, 1, 1});
  Node* circle = Make("Circle", {0, 0}, parent);
  // A circle cannot be stretched, so the larger of the two factors counts. Probes at 1.45 along
  // both axes must hit and one at 1.55 must miss.
  circle->SetLocalScale({1, 3, 1});  // lossy (2, 3): the radius 0.5 becomes 1.5
  circle->AddComponent<CircleCollider2D>();
  Node* box = Make("Box", {10, 0});
  box->SetLocalScale({2, 0.5f, 1});  // the unit box becomes 2 x 0.5
  box->AddComponent<BoxCollider2D>();
  engine_->RunFrames(1);
  EXPECT_TRUE(Hits({1.45f, 0}, circle));
  EXPECT_FALSE(Hits({0, 1.55f}, circle));
  EXPECT_TRUE(Hits({0, 1.45f}, circle));
  EXPECT_TRUE(Hits({10.95f, 0}, box));
  EXPECT_FALSE(Hits({10, 0.3f}, box));

  // Swapping the factors turns the box from 2 x 0.5 to 0.5 x 2, so the two probes trade results.
  // The zero rebuilds below show that the existing fixture was reshaped.
  box->SetLocalScale({0.5f, 2, 1});
  engine_->RunFrames(1);
  EXPECT_FALSE(Hits({10.95f, 0}, box));
  EXPECT_TRUE(Hits({10, 0.95f}, box));
  EXPECT_EQ(world_->lastStep().fixtureRebuilds, 0);
}

// A moving obstacle composes its pose on its parents' pose kept from the frames before, and a body of its own maps
// the shape anew only when it turns or scales: whatever a parent or grandparent does meanwhile, the shape must be
// where the nodes say from the next step on.
TEST_F(Colliders, AMovingObstacleFollowsWhatItsParentsDo) {
  struct Case {
    const char* name;
    int level;  // 1: the chunk it is in, 2: the map the chunk is in
    void (*change)(Node&);
  };
  const Case cases[] = {
      {"chunk moved", 1,
       [](Node& n) {
         n.SetLocalPosition(n.localPosition() + Vec3{3, 0, 0});
       }},
      {"chunk turned", 1, [](Node& n) { n.SetLocalRotation(90); }},
      {"chunk rescaled", 1,
       [](Node& n) {
         n.SetLocalScale({2, 2, 1});
       }},
      {"map moved", 2,
       [](Node& n) {
         n.SetLocalPosition(n.localPosition() + Vec3{0, -3, 0});
       }},
      {"map turned", 2, [](Node& n) { n.SetLocalRotation(-90); }},
      {"map rescaled", 2,
       [](Node& n) {
         n.SetLocalScale({1, 3, 1});
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Node* map = Make(std::string("Map ") + k.name, {0, 0});
    Node* chunk = Make("Chunk", {0, 5}, map);
    Node* bar = Make("Bar", {1, 0}, chunk);
    bar->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
    bar->AddComponent<Mover>()->update = [bar] { bar->SetLocalPosition(bar->localPosition() + Vec3{0.01f, 0, 0}); };
    engine_->RunFrames(3);
    ASSERT_TRUE(Hits(bar->TransformPoint({0.45f, 0}), bar));
    k.change(k.level == 1 ? *chunk : *map);
    const Vec2 end = bar->TransformPoint({0.45f, 0});
    ASSERT_FALSE(Hits(end, bar)) << "the shape is where the last step put it";
    engine_->RunFrames(1);
    EXPECT_TRUE(Hits(bar->TransformPoint({0.45f, 0}), bar));
    map->SetActive(false);
  }
}

// A collider on its body's own node whose node only moves or turns keeps its shapes in the body's frame and only has
// its body follow; whatever else changed must map them anew. Each case changes a bar (2 x 0.2 in its node's space,
// under a parent scaled as given) and looks, in the next frame, at its far end and just beyond it.
TEST_F(Colliders, OnlyWhatChangesTheShapesInTheirBodysFrameMapsThemAnew) {
  struct Case {
    const char* name;
    Vec2 parentScale;
    bool onParentsBody;  // the parent carries a Rigidbody2D, so the bar is one of its shapes
    std::optional<Vec3> at;
    std::optional<float> turn;
    std::optional<Vec3> scale;
    bool reshaped;
    bool nowhereFirst = false;  // a frame somewhere not finite, and the rescale in the next one
  };
  const Case cases[] = {
      {"moved", {1, 1}, false, Vec3{3, 1, 0}, {}, {}, false},
      {"turned", {1, 1}, false, {}, 90.f, {}, false},
      {"moved and turned under a uniform scale", {2, 2}, false, Vec3{1, 1, 0}, 60.f, {}, false},
      {"turned under a stretched parent", {2, 1}, false, {}, 90.f, {}, true},
      {"rescaled", {1, 1}, false, {}, {}, Vec3{2, 1, 1}, true},
      {"moved on its parent's body", {1, 1}, true, Vec3{3, 0, 0}, {}, {}, true},
      {"turned on its parent's body", {1, 1}, true, {}, 90.f, {}, true},
      {"rescaled while nowhere, then moved back", {1, 1}, false, Vec3{1, 0, 0}, {}, Vec3{2, 1, 1}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = Make(std::string("Parent ") + c.name, {0, 0});
    parent->SetLocalScale({c.parentScale.x, c.parentScale.y, 1});
    if (c.onParentsBody) parent->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    Node* bar = Make("Bar", {1, 0}, parent);
    bar->AddComponent<BoxCollider2D>()->SetSize({2, 0.2f});
    engine_->RunFrames(2);
    if (c.nowhereFirst) {
      bar->SetLocalPosition({std::nanf(""), 0, 0});
      engine_->RunFrames(1);
    }
    if (c.scale) bar->SetLocalScale(*c.scale);
    if (c.nowhereFirst) engine_->RunFrames(1);
    if (c.at) bar->SetLocalPosition(*c.at);
    if (c.turn) bar->SetLocalRotation(*c.turn);
    engine_->RunFrames(1);
    EXPECT_EQ(world_->lastStep().shapeUpdates, c.reshaped ? 1 : 0);
    EXPECT_TRUE(Hits(bar->TransformPoint({0.95f, 0}), bar)) << "the far end";
    EXPECT_FALSE(Hits(bar->TransformPoint({1.2f, 0}), bar)) << "beyond it";
    parent->SetActive(false);
  }
}

TEST_F(Colliders, APulsingObstacleKeepsItsContactAndFollowsItsScale) {
  Node* ball = Ball("Ball", {1.2f, 0});
  Node* pulse = Make("Pulse", {0, 0});
  pulse->tag = "Obstacle";
  pulse->SetLocalScale({1.8f, 1.8f, 1});
  pulse->AddComponent<CircleCollider2D>();  // radius 0.5 x 1.8 = 0.9: reaches the ball (1.2 - 0.45 = 0.75)
  float t = 0;
  int reshaped = 0;
  pulse->AddComponent<Mover>()->update = [&] {
    t += Time::deltaTime();
    float s = 1.8f + 0.2f * std::sin(t * 6.f);  // radius 0.8 to 1.0: touching all along
    pulse->SetLocalScale({s, s, 1});
    // lastStep covers a single step, so the updates are added up frame by frame.
    reshaped += world_->lastStep().shapeUpdates;
  };
  engine_->RunFrames(120);
  EXPECT_EQ(Log(ball).hits.size(), 1u) << "a shield that let the ball through must not see a second hit";
  // Below the 120 frames run, which leaves room for frames that needed no new shape.
  EXPECT_GE(reshaped, 100);
  EXPECT_EQ(world_->lastStep().fixtureRebuilds, 0);

  // The Mover would otherwise overwrite the scales set by hand below.
  pulse->GetComponent<Mover>()->update = nullptr;
  pulse->SetLocalScale({1, 1, 1});  // radius 0.5: apart
  engine_->RunFrames(1);
  EXPECT_FALSE(Shape(ball).IsTouching(Shape(pulse)));
  // The radius becomes 1 and reaches past the ball's near side at 0.75 again. Since the contact
  // had really ended, this counts as a second hit.
  pulse->SetLocalScale({2, 2, 1});
  engine_->RunFrames(1);
  EXPECT_EQ(Log(ball).hits.size(), 2u);
}

TEST_F(Colliders, AScaleOfZeroLeavesATinyShapeInsteadOfFailing) {
  Node* n = Make("Flat", {0, 0});
  n->SetLocalScale({0, 1, 1});
  n->AddComponent<BoxCollider2D>();
  n->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 0}, {0, 1}});
  Node* body = Make("Body", {5, 0});
  body->AddComponent<Rigidbody2D>();
  body->SetLocalScale({0, 0, 1});
  body->AddComponent<BoxCollider2D>();  // a dynamic body needs an area for its mass
  engine_->RunFrames(2);
  EXPECT_FALSE(Hits({0.3f, 0.3f}, n));
  EXPECT_EQ(Body(body).velocity(), Vec2(0, 0));
}

TEST_F(Colliders, AFieldChangedByCodeReshapesInTheNextPhase) {
  Node* n = Make("Circle", {0, 0});
  auto* circle = n->AddComponent<CircleCollider2D>();
  engine_->RunFrames(1);
  EXPECT_FALSE(Hits({0.8f, 0}, n));
  circle->SetRadius(1);
  circle->SetOffset({0, 5});
  engine_->RunFrames(1);
  EXPECT_TRUE(Hits({0.8f, 5}, n));
  EXPECT_FALSE(Hits({0, 0}, n));

  auto* poly = Make("Poly", {10, 0})->AddComponent<PolygonCollider2D>();
  engine_->RunFrames(1);
  EXPECT_TRUE(log_.Contains("Poly (PolygonCollider2D): a polygon needs at least 3 points; it has no shape"));
  poly->SetPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  engine_->RunFrames(1);
  EXPECT_EQ(world_->lastStep().fixtureRebuilds, 1);
  EXPECT_TRUE(Hits({10.5f, 0.5f}, &poly->node()));
}

TEST_F(Colliders, AColliderMovedUnderAnotherParentChangesBodyInTheNextPhase) {
  Node* a = Make("A", {0, 0});
  auto* bodyA = a->AddComponent<Rigidbody2D>();
  Node* b = Make("B", {10, 0});
  auto* bodyB = b->AddComponent<Rigidbody2D>();
  Node* sensor = Make("Sensor", {1, 0}, a);
  auto* circle = sensor->AddComponent<CircleCollider2D>();
  EXPECT_EQ(circle->attachedRigidbody(), bodyA);

  sensor->SetParent(b);  // keeps its world place (1, 0)
  // The move to another body is made in the physics phase, so the frame has to run before
  // attachedRigidbody is read.
  engine_->RunFrames(1);
  EXPECT_EQ(circle->attachedRigidbody(), bodyB);
  bodyB->SetVelocity({0, 6});
  engine_->RunFrames(10);
  EXPECT_TRUE(Hits({1, 1}, sensor)) << "carried by B now";

  sensor->SetParent(nullptr);
  engine_->RunFrames(1);
  EXPECT_EQ(circle->attachedRigidbody(), nullptr);
  // A, B and the sensor's own body, which it needs now that no parent provides one.
  EXPECT_EQ(world_->bodyCount(), 3);
}
