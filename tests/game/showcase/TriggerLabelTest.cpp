/*
 * Drops a tagged ball through a trigger onto a solid floor and checks whether the trigger rewrites
 * its label. The same scene is built for each DropCase, and only the tags differ. Label text,
 * entry count and event count must agree: all change once for a fitting tag and none for another.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/object/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Text.h"
#include "game/showcase/TriggerLabel.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// How the falling thing is tagged: on the body's node, on the child node that carries its shape, or not at all.
struct DropCase {
  const char* name;
  const char* wanted;  // the label's otherTag
  const char* bodyTag;
  const char* shapeTag;
  bool counts;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes, so
// it must stay in the namespace of DropCase.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class TriggerLabelTest : public EngineTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(TriggerLabelTest, ABodyFallingOntoThePadWritesTheLabelOnceWhenItsTagFits) {
  const DropCase& c = GetParam();
  PhysicsWorld::Install(*engine_);
  Scene* scene = engine_->scenes().CreateScene("Drop");
  Text* label = scene->CreateRoot("Label")->AddComponent<Text>();
  label->text = "Falling";

  // A solid floor with a trigger over it, as the showcase's pad.
  scene->CreateRoot("Floor")->AddComponent<BoxCollider2D>()->SetSize({4, 0.5f});
  Node* pad = scene->CreateRoot("Pad");
  pad->SetLocalPosition({0, 0.4f, 0});
  // Kept inactive until the sensor, label, tag and listener are all in place.
  pad->SetActive(false);
  auto* sensor = pad->AddComponent<BoxCollider2D>();
  sensor->SetSize({4, 0.4f});
  sensor->SetTrigger(true);
  auto* trigger = pad->AddComponent<TriggerLabel>();
  trigger->label.Reset(label);
  trigger->otherTag = c.wanted;
  int events = 0;
  trigger->onEnter.AddListener(this, [&] { ++events; });
  pad->SetActive(true);

  Node* ball = scene->CreateRoot("Ball");
  ball->tag = c.bodyTag;
  ball->SetLocalPosition({0, 3, 0});
  auto* body = ball->AddComponent<Rigidbody2D>();
  body->gravityScale = 1;
  // The collider sits on a child, so the body and the shape carry separate tags and either one can
  // be the one that fits.
  Node* shape = ball->CreateChild("Shape");
  shape->tag = c.shapeTag;
  shape->AddComponent<CircleCollider2D>()->SetRadius(0.4f);

  engine_->RunFrames(150);  // falls in under a second, then rests on the floor inside the trigger

  // With sizes read as full extents, the floor's top is at 0.25 and the trigger spans 0.2 to 0.6.
  // A ball of radius 0.4 therefore rests at about 0.65, still overlapping the trigger, and the
  // bounds 0.3 and 1 leave room around that.
  EXPECT_LT(ball->position().y, 1.f) << "the body fell onto the floor";
  EXPECT_GT(ball->position().y, 0.3f) << "and stays on it";
  EXPECT_EQ(label->text, c.counts ? "Landed!" : "Falling");
  // The ball stays inside for the remaining frames, yet the count is 1: entering counts, staying
  // does not.
  EXPECT_EQ(trigger->entries(), c.counts ? 1 : 0);
  EXPECT_EQ(events, c.counts ? 1 : 0);
}

// The lambda turns each case's name into part of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Tags, TriggerLabelTest,
                         ::testing::Values(DropCase{"AnythingCounts", "", "Untagged", "Untagged", true},
                                           DropCase{"TagOnTheBody", "Dropper", "Dropper", "Untagged", true},
                                           DropCase{"TagOnTheShape", "Dropper", "Untagged", "Dropper", true},
                                           DropCase{"OtherTag", "Dropper", "PlayerBall", "Untagged", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
