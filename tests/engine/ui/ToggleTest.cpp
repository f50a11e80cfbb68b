/*
 * Checks toggles by tapping them or setting them from code, and compares the checkmark, the state
 * and a log of reported changes. The fixture's log is shared by the toggles of a test, so it also
 * shows the order in which a group switches them. The last test loads a scene whose events are
 * wired in data instead of code.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;

namespace {

class ToggleTest : public uitest::UiTest {
 protected:
  Toggle* MakeToggle(Node* parent, const std::string& name, Rect r, bool on) {
    Node* n = MakeRect(parent, name, r);
    n->AddComponent<Image>();
    Image* check = MakeImage(n, "Checkmark", {0, 0, r.w, r.h});
    auto* t = n->AddComponent<Toggle>();
    t->graphic = check;
    // Set after the graphic is assigned, so that the checkmark can match the starting state, and
    // without a report, so that the log starts empty.
    t->SetIsOnWithoutNotify(on);
    // The name is captured by value because the listener outlives this call.
    t->onValueChanged.AddListener(this, [this, name](const bool& v) { log_.push_back(name + (v ? ":on" : ":off")); });
    return t;
  }
  std::vector<std::string> log_;
};

TEST_F(ToggleTest, ATapFlipsItShowsTheCheckmarkAndReportsTheState) {
  Node* canvas = MakeCanvas("Canvas");
  Toggle* sound = MakeToggle(canvas, "Sound", {100, 100, 100, 100}, true);
  // The cast holds because MakeToggle puts an Image there.
  Image* check = static_cast<Image*>(sound->graphic.get());
  EXPECT_TRUE(check->enabled());
  Tap({150, 150});
  EXPECT_FALSE(sound->isOn());
  EXPECT_FALSE(check->enabled());
  Tap({150, 150});
  EXPECT_TRUE(check->enabled());
  sound->SetIsOn(true);  // unchanged: nothing reported
  sound->interactable = false;
  // The toggle is locked, so this tap neither flips it nor adds to the log.
  Tap({150, 150});
  EXPECT_TRUE(sound->isOn());
  EXPECT_EQ(log_, (std::vector<std::string>{"Sound:off", "Sound:on"}));
}

TEST_F(ToggleTest, AGroupKeepsOneOn) {
  Node* canvas = MakeCanvas("Canvas");
  auto* group = canvas->AddComponent<ToggleGroup>();
  Toggle* ranking = MakeToggle(canvas, "Ranking", {0, 0, 100, 100}, true);
  Toggle* top100 = MakeToggle(canvas, "Top100", {200, 0, 100, 100}, false);
  for (Toggle* t : {ranking, top100}) {
    t->group = group;
    // The group was assigned after the toggle had already been enabled, so it has to be switched
    // off and on to join.
    t->node().SetActive(false);  // joins the group when enabled
    t->node().SetActive(true);
  }
  Tap({250, 50});
  EXPECT_TRUE(top100->isOn());
  EXPECT_FALSE(ranking->isOn());
  Tap({250, 50});  // the one that is on stays on
  EXPECT_TRUE(top100->isOn());
  // The old choice reports off before the new one reports on, and the second tap on Top100 reports
  // nothing.
  EXPECT_EQ(log_, (std::vector<std::string>{"Ranking:off", "Top100:on"}));

  // With this set, a tap may turn off the last toggle that is on, leaving the group with none.
  group->allowSwitchOff = true;
  Tap({250, 50});
  EXPECT_FALSE(top100->isOn());
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleTest, SceneWiredEventsReceiveTheValueUnlessTheyNameOne) {
  UseTestData();
  Scene* s = engine_->scenes().LoadScene("ui/Widgets");
  auto* toggle = s->Find("Canvas/Music")->GetComponent<Toggle>();
  Node* note = s->Find("Canvas/Note");
  Node* banner = s->Find("Canvas/Banner");
  ASSERT_TRUE(toggle && note && banner);
  EXPECT_EQ(toggle->onValueChanged.PersistentCount(), 2u);
  // The two wired calls part ways here: Note is passed the toggle's false, while Banner is passed
  // the true stored with its call.
  toggle->SetIsOn(false);
  EXPECT_FALSE(note->activeSelf()) << "SetActive received the toggle's value";
  EXPECT_TRUE(banner->activeSelf()) << "SetActive received the call's own arg";
  // Switched off by hand so that the check below passes only if the wired call runs again.
  banner->SetActive(false);
  toggle->SetIsOn(true);
  EXPECT_TRUE(note->activeSelf());
  EXPECT_TRUE(banner->activeSelf());

  // A button wired to the toggle's method.
  Tap({360, 1000});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(s->Find("Canvas/Button/Label")->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
}

}  // namespace
