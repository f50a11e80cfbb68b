/*
 * Checks that the settings popup shows the switches held in a preference store, writes each change
 * back under its own key and opens the terms page. A test may fill the store first, then calls
 * Open, which enables a new configuration over it and initializes a popup wired to that
 * configuration. From there toggles are flipped directly, and the results are read from the
 * configuration's properties, the store and the recorded URLs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameConfig.h"
#include "game/profile/SettingPopup.h"
#include "game/support/HomeFixture.h"

using namespace engine;

namespace {

/// The settings popup over a configuration read from a preference store the test fills first.
class SettingPopupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    fakes_ = Platform::Reset();
    Platform::SetPrefs(&store_);
  }
  void TearDown() override {
    // SetPrefs was given the address of a fixture member, so the platform is reset here, while
    // that store still exists.
    Platform::Reset();
    HomeTest::TearDown();
  }
  /// Enables a fresh configuration over the store and opens the popup on it.
  void Open() {
    // The counter keeps asset names distinct when one test opens the popup several times, as the
    // table of stored values does.
    config_ = AssetDatabase::Instance().Create<GameConfig>("core/test_config_" + std::to_string(++configs_));
    config_->playerID = "P-7Q2";
    config_->OnEnable();
    Popup* popup = MakePopup(canvas_, "Settings" + std::to_string(configs_));
    setting_ = popup->node().AddComponent<SettingPopup>();
    setting_->gameConfig = config_;
    setting_->bgmToggle = bgm_ = MakeToggle(popup->node(), "Bgm");
    setting_->soundToggle = sound_ = MakeToggle(popup->node(), "Sound");
    setting_->vibrationToggle = vibration_ = MakeToggle(popup->node(), "Vibration");
    Node* id = popup->node().CreateChild("Id");
    id->AddComponent<RectTransform>();
    setting_->playerID = id->AddComponent<Text>();
    Frames(1);
    // Initialize comes last: the configuration, the three toggles and the ID text must all be
    // assigned by then.
    setting_->Initialize();
  }
  Toggle* MakeToggle(Node& parent, const std::string& name) {
    Node* n = parent.CreateChild(name);
    n->AddComponent<RectTransform>();
    return n->AddComponent<Toggle>();
  }

  PlatformFakes fakes_;
  MemoryPreferenceStore store_;
  int configs_ = 0;
  GameConfig* config_ = nullptr;
  SettingPopup* setting_ = nullptr;
  Toggle* bgm_ = nullptr;
  Toggle* sound_ = nullptr;
  Toggle* vibration_ = nullptr;
};

TEST_F(SettingPopupTest, TogglesShowTheStoredSwitchesWhereOnlyTheIntegerOneIsOn) {
  struct Case {
    const char* name;
    bool storeInt;
    int intValue;
    std::string textValue;
    bool on;
  };
  const std::vector<Case> cases = {
      {"missing", false, 0, "", true},
      {"one", true, 1, "", true},
      {"zero", true, 0, "", false},
      {"two", true, 2, "", false},
      {"minus one", true, -1, "", false},
      {"text one", false, 0, "1", false},  // a text is no integer, so it reads as off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One store serves the whole table, so keys left by the previous case must go before the next
    // one is set up.
    store_.DeleteAll();
    for (const char* key : {"bgm", "sound", "vibration"}) {
      // A case with neither an integer nor a text writes nothing, so the key stays absent and the
      // switch reads as on.
      if (c.storeInt)
        store_.SetInt(key, c.intValue);
      else if (!c.textValue.empty())
        store_.SetString(key, c.textValue);
    }
    Open();
    EXPECT_EQ(bgm_->isOn(), c.on);
    EXPECT_EQ(sound_->isOn(), c.on);
    EXPECT_EQ(vibration_->isOn(), c.on);
    EXPECT_EQ(setting_->playerID->text, "P-7Q2");
  }
}

TEST_F(SettingPopupTest, EachToggleWritesItsOwnSwitchAndKey) {
  Open();
  struct Case {
    Toggle* toggle;
    rx::ReactiveProperty<bool>* value;
    const char* key;
  };
  const std::vector<Case> cases = {
      {bgm_, &config_->bgm, "bgm"}, {sound_, &config_->sound, "sound"}, {vibration_, &config_->vibration, "vibration"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    c.toggle->SetIsOn(false);
    EXPECT_FALSE(c.value->Value());
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(store_.GetInt(c.key, -1), 0);
    // The others are still on because the store started empty and each toggle is switched back on
    // at the end of its turn.
    for (const Case& other : cases) {
      if (other.toggle != c.toggle) {
        EXPECT_TRUE(other.value->Value()) << other.key;
      }
    }
    c.toggle->SetIsOn(true);
    EXPECT_TRUE(c.value->Value());
    EXPECT_EQ(store_.GetInt(c.key, -1), 1);
  }
}

TEST_F(SettingPopupTest, TermsControlOpensTheTermsPage) {
  Open();
  setting_->OpenPolicyLink();
  ASSERT_EQ(fakes_.urls->opened.size(), 1u);
  EXPECT_EQ(fakes_.urls->opened[0], "http://127.0.0.1:8080/v1/terms/");
}

}  // namespace
