/*
 * Checks a debug console that shows the ball's speed values in four input fields and writes typed
 * numbers back into the shared speed asset. The fixture puts the player's tier into the core
 * system first, then wires the fields and lets the console start, so that the cap shown is the one
 * of that tier. The tests set whole texts or send single keys and then compare asset and field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/ui/InputField.h"
#include "game/core/CoreSystem.h"
#include "game/race/BallSpeedData.h"
#include "game/race/trainer/DebugConsole.h"
#include "game/rules/TierData.h"
#include "game/tiers/TierManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// The console over a speed asset whose caps differ per tier, for a player in BRONZE.
class DebugConsoleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The cap is picked by tier: BRONZE is the third, so index 2 with 7.25 is the one shown. Its
    // neighbours 6.5 and 8 differ, so a wrong index would show up.
    speed_.ySpeedList = {6, 6.5f, 7.25f, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    Scene* scene = engine_->scenes().CreateScene("Debug");
    Node* core = scene->CreateRoot("CoreSystem");
    auto* tiers = core->AddComponent<TierManager>();
    tiers->userTier.SetValue(std::make_shared<const TierData>(18, 0));
    ASSERT_EQ(tiers->userTier.Value()->tier, Tier::BRONZE);
    core->AddComponent<CoreSystem>()->tierManager = tiers;

    Node* n = scene->CreateRoot("Console");
    // The node stays inactive until the asset and all four fields are set, so that the console
    // first runs with its references in place.
    n->SetActive(false);
    console_ = n->AddComponent<DebugConsole>();
    console_->ballSpeedData = &speed_;
    console_->xMax = xMax_ = n->CreateChild("xMax")->AddComponent<InputField>();
    console_->yMax = yMax_ = n->CreateChild("yMax")->AddComponent<InputField>();
    console_->yAcc = yAcc_ = n->CreateChild("yAcc")->AddComponent<InputField>();
    console_->yDec = yDec_ = n->CreateChild("yDec")->AddComponent<InputField>();
    n->SetActive(true);
    engine_->RunFrames(1);
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }

  BallSpeedData speed_;
  DebugConsole* console_ = nullptr;
  InputField *xMax_ = nullptr, *yMax_ = nullptr, *yAcc_ = nullptr, *yDec_ = nullptr;
};

TEST_F(DebugConsoleTest, ShowsTheAssetValuesAndThePlayersTierCap) {
  EXPECT_EQ(xMax_->text(), "2.5");
  EXPECT_EQ(yMax_->text(), "7.25");
  EXPECT_EQ(yAcc_->text(), "40");
  EXPECT_EQ(yDec_->text(), "50");
}

TEST_F(DebugConsoleTest, StoresANumberAndResetsAnythingElseToTheCurrentValue) {
  struct Case {
    const char* input;
    std::string text;
    float xspeed, acceleration, deceleration;
    std::string shown;
  };
  // A text counts only if the whole of it is a finite number: the blanks around 55 and the
  // exponent in 1e2 pass, while 4O with a letter, 1.5.2, inf and nan bring the old value back.
  const Case cases[] = {
      {"xMax", "3.75", 3.75f, 40, 50, "3.75"}, {"yAcc", " 55 ", 2.5f, 55, 50, " 55 "},
      {"yDec", "1e2", 2.5f, 40, 100, "1e2"},   {"yDec", "-12.5", 2.5f, 40, -12.5f, "-12.5"},
      {"xMax", "abc", 2.5f, 40, 50, "2.5"},    {"xMax", "", 2.5f, 40, 50, "2.5"},
      {"yAcc", "4O", 2.5f, 40, 50, "40"},      {"yAcc", "1.5.2", 2.5f, 40, 50, "40"},
      {"yDec", "inf", 2.5f, 40, 50, "50"},     {"yDec", "nan", 2.5f, 40, 50, "50"},
      {"yMax", "9", 2.5f, 40, 50, "9"},  // accepted, but the cap comes from the per-tier list
      {"yMax", "fast", 2.5f, 40, 50, "7.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " <- \"" + c.text + "\"");
    // Each case starts from the same three values, as the one before may have changed them; the
    // cap list is not reset, since no case may alter it.
    speed_.Xspeed = 2.5f;
    speed_.YaccelerationForce = 40;
    speed_.YdecelerationForce = 50;
    const std::string name = c.input;
    InputField* field = name == "xMax" ? xMax_ : name == "yMax" ? yMax_ : name == "yAcc" ? yAcc_ : yDec_;
    field->SetText(c.text);
    EXPECT_FLOAT_EQ(speed_.Xspeed, c.xspeed);
    EXPECT_FLOAT_EQ(speed_.YaccelerationForce, c.acceleration);
    EXPECT_FLOAT_EQ(speed_.YdecelerationForce, c.deceleration);
    EXPECT_EQ(speed_.ySpeedList.at(2), 7.25f);
    EXPECT_EQ(field->text(), c.shown);
  }
}

TEST_F(DebugConsoleTest, TypingEditsTheAssetKeyByKey) {
  yAcc_->ActivateInputField();
  // An empty text stands for Backspace, so one helper covers typing and deleting; the frame after
  // it lets the field take the input.
  auto type = [&](const char* text) {
    if (*text)
      Input::AddText(text);
    else
      Input::PressKey(Key::Backspace);
    engine_->RunFrames(1);
  };
  type("");
  EXPECT_EQ(yAcc_->text(), "4");
  EXPECT_FLOAT_EQ(speed_.YaccelerationForce, 4);
  type("5");
  EXPECT_FLOAT_EQ(speed_.YaccelerationForce, 45);
  type("x");
  EXPECT_EQ(yAcc_->text(), "45");
  type("");
  type("");
  EXPECT_EQ(yAcc_->text(), "4");  // an emptied field shows the value again at once
  EXPECT_FLOAT_EQ(speed_.YaccelerationForce, 4);
  EXPECT_TRUE(yAcc_->isFocused());
}

}  // namespace
