#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"

using namespace engine;
using namespace physics_test;

namespace {

/// A circle of radius 1 at the origin, a 2 x 2 box turned 45 degrees at (10, 0) (a diamond reaching 1.414 along
/// the axes), and an L-shaped polygon at (20, 0) whose notch is the square [21, 22] x [1, 2].
class Overlap : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Make("Circle", {0, 0})->AddComponent<CircleCollider2D>()->SetRadius(1);
    Node* diamond = Make("Diamond", {10, 0});
    diamond->SetLocalRotation(45);
    diamond->AddComponent<BoxCollider2D>()->SetSize({2, 2});
    Node* l = Make("L", {20, 0});
    l->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    engine_->RunFrames(1);
  }
  static std::string NameAt(Vec2 center, Vec2 size, float angle, uint32_t mask = Physics2D::AllLayers) {
    Collider2D* c = Physics2D::OverlapBox(center, size, angle, mask);
    return c ? c->node().name : "";
  }
};

struct BoxCase {
  const char* name;
  Vec2 center, size;
  float angle;
  const char* expected;  // "" for nothing
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class OverlapShapes : public Overlap, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(OverlapShapes, OnlyRealShapeOverlapsCount) {
  const BoxCase& k = GetParam();
  EXPECT_EQ(NameAt(k.center, k.size, k.angle), k.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Overlap, OverlapShapes,
    ::testing::Values(
        // [0.75, 1.25]^2 lies in the circle's bounding box but its nearest corner is 1.06 from the centre.
        BoxCase{"CircleCornerRegion", {1.0f, 1.0f}, {0.5f, 0.5f}, 0, ""},
        BoxCase{"CircleEdge", {0.85f, 0.85f}, {0.5f, 0.5f}, 0, "Circle"},
        // A thin bar through (2, 2): across the diagonal it passes 2.8 from the centre, along it it crosses.
        BoxCase{"BarAcross", {2, 2}, {6, 0.2f}, -45, ""}, BoxCase{"BarAlong", {2, 2}, {6, 0.2f}, 45, "Circle"},
        // Inside the turned box's bounding box, beyond its edge |x| + |y| = 1.414.
        BoxCase{"DiamondCornerRegion", {10.9f, 0.9f}, {0.2f, 0.2f}, 0, ""},
        BoxCase{"DiamondInside", {10.5f, 0.5f}, {0.2f, 0.2f}, 0, "Diamond"},
        BoxCase{"PolygonNotch", {21.5f, 1.5f}, {0.4f, 0.4f}, 0, ""},
        BoxCase{"PolygonArm", {20.5f, 1.5f}, {0.4f, 0.4f}, 0, "L"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Overlap, LayerMasksSelectAndFollowLayerChangesAtOnce) {
  Node* a = Make("A", {40, 0});
  a->SetLayer(9);
  a->AddComponent<CircleCollider2D>();
  Node* b = Make("B", {40, 0});
  b->SetLayer(3);
  b->AddComponent<CircleCollider2D>()->SetTrigger(true);
  Vec2 at{40, 0}, size{0.2f, 0.2f};
  EXPECT_EQ(NameAt(at, size, 0, LayerBit(9)), "A");
  EXPECT_EQ(NameAt(at, size, 0, LayerBit(3)), "B");
  EXPECT_EQ(NameAt(at, size, 0, LayerBit(5)), "");
  std::vector<Collider2D*> hits;
  EXPECT_EQ(Physics2D::OverlapBoxAll(at, size, 0, Physics2D::AllLayers, hits), 2);

  a->SetLayer(5);
  EXPECT_EQ(NameAt(at, size, 0, LayerBit(9)), "");
  EXPECT_EQ(NameAt(at, size, 0, LayerBit(5)), "A");
}

TEST_F(Overlap, AllReportsEveryColliderOnce) {
  std::vector<Collider2D*> hits{nullptr, nullptr, nullptr};  // cleared first
  // Covers the whole L (cut into several pieces) and the diamond, not the circle.
  EXPECT_EQ(Physics2D::OverlapBoxAll({15, 1}, {14, 3}, 0, Physics2D::AllLayers, hits), 2);
  std::vector<std::string> names;
  for (Collider2D* c : hits) names.push_back(c->node().name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Diamond", "L"}));
}

TEST_F(Overlap, ShapesAreWhereTheLastSyncPutThem) {
  Node* circle = scene_->Find("Circle");
  circle->SetPosition({0, 50, 0});
  EXPECT_EQ(NameAt({0, 50}, {0.2f, 0.2f}, 0), "") << "not synced yet";
  Physics2D::SyncTransforms();
  EXPECT_EQ(NameAt({0, 50}, {0.2f, 0.2f}, 0), "Circle");
  EXPECT_EQ(NameAt({0, 0}, {0.2f, 0.2f}, 0), "");
}

}  // namespace
