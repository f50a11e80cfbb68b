/*
 * Checks that a counter follows one button, its own node's or one assigned to it, and writes the
 * count into a label through a format. The node is built switched off, a test adjusts the fields,
 * and Wake then lets the counter attach its listener.
 */
#include <gtest/gtest.h>

#include "engine/object/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/showcase/ClickCounter.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ClickCounterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Counter");
    label_ = scene_->CreateRoot("Label")->AddComponent<Text>();
    label_->text = "Not tapped yet";
    node_ = scene_->CreateRoot("Button");
    node_->SetActive(false);  // fields are set before the counter wakes, as a scene file would
    button_ = node_->AddComponent<Button>();
    counter_ = node_->AddComponent<ClickCounter>();
    counter_->label.Reset(label_);
  }
  void Wake() { node_->SetActive(true); }

  Scene* scene_ = nullptr;
  Node* node_ = nullptr;
  Text* label_ = nullptr;
  Button* button_ = nullptr;
  ClickCounter* counter_ = nullptr;
};

TEST_F(ClickCounterTest, CountsEveryClickOfTheButtonOnItsNodeThroughTheFormat) {
  counter_->format = "{n} taps ({n})";
  Wake();
  EXPECT_EQ(label_->text, "Not tapped yet") << "the label keeps its own text until the first click";
  // Twelve clicks give a two-digit number, and the format uses its slot twice, so both have to be
  // filled.
  for (int i = 0; i < 12; ++i) button_->OnPointerClick();
  EXPECT_EQ(counter_->count(), 12);
  EXPECT_EQ(label_->text, "12 taps (12)");
  counter_->ResetCount();
  EXPECT_EQ(label_->text, "0 taps (0)");
}

TEST_F(ClickCounterTest, SwitchedOffItMissesClicksAndSwitchedBackOnItCountsEachClickOnce) {
  Wake();
  button_->OnPointerClick();
  // Each round misses one click and attaches the listener anew. Listeners piling up would make the
  // last click count several times; the expected total is one before and one after.
  for (int round = 0; round < 3; ++round) {
    counter_->SetEnabled(false);
    button_->OnPointerClick();
    counter_->SetEnabled(true);
  }
  node_->SetActive(false);
  node_->SetActive(true);
  button_->OnPointerClick();
  EXPECT_EQ(counter_->count(), 2);
  EXPECT_EQ(label_->text, "Tapped 2");
}

TEST_F(ClickCounterTest, CountsTheButtonItIsGivenAndOutlivesIt) {
  Node* other = scene_->CreateRoot("Other");
  auto* otherButton = other->AddComponent<Button>();
  // Assigned before waking, so the counter attaches to this button and leaves the one on its own
  // node alone.
  counter_->button.Reset(otherButton);
  Wake();
  button_->OnPointerClick();  // the one on its own node is not the one it counts
  otherButton->OnPointerClick();
  EXPECT_EQ(counter_->count(), 1);

  engine_->scenes().Destroy(other);
  // Lets the destruction finish, so the calls below meet a button that no longer exists.
  engine_->RunFrames(1);
  counter_->SetEnabled(false);  // takes its listener off a button that is gone
  counter_->SetEnabled(true);
  counter_->Count();
  EXPECT_EQ(label_->text, "Tapped 2");
}

}  // namespace
