/*
 * Pins how GameConfig loads its bgm, sound and vibration switches from the preference store and
 * saves them back. OnEnable reads the stored values, settles each as on or off and writes it back
 * as 1 or 0; later changes are written straight away. The fixture installs an in-memory store
 * through Platform::SetPrefs, and a test that swaps in its own store puts the fixture's back
 * before its own is destroyed. The last test gets its config from the asset database, where
 * loading does the enabling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/core/GameConfig.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class GameConfigSwitches : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::SetPrefs(&store_);
  }
  void TearDown() override {
    // The platform holds a pointer to store_, so it is reset here, while that member still exists.
    Platform::Reset();
    EngineTest::TearDown();
  }
  MemoryPreferenceStore store_;
};

TEST_F(GameConfigSwitches, FirstLaunchTurnsEverythingOnAndWritesOnes) {
  GameConfig config;
  EXPECT_FALSE(config.bgm.Value());  // nothing is known before the asset is enabled
  config.OnEnable();
  EXPECT_TRUE(config.bgm.Value());
  EXPECT_TRUE(config.sound.Value());
  EXPECT_TRUE(config.vibrationOn());
  // The default of -1 tells a key that was never written from one written as 0.
  for (const char* key : {"bgm", "sound", "vibration"}) EXPECT_EQ(store_.GetInt(key, -1), 1) << key;
}

TEST_F(GameConfigSwitches, StoredValuesReadAsOnOnlyWhenOneAndAreRewritten) {
  struct Case {
    PreferenceValue stored;
    bool on;
    int rewritten;
    bool logged;
  };
  // Only the integer 1 counts as on. A stored 2 reads as off, is rewritten as 0 and leaves a log
  // entry, while 0 and 1 pass silently.
  const std::vector<Case> cases = {
      {1, true, 1, false},
      {0, false, 0, false},
      {2, false, 0, true},
      {-1, false, 0, true},
      {std::string("0"), false, 0, true},
      {std::string("1"), false, 0, true},  // not an integer: anything but 1
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case starts with no other keys, so bgm is missing and must still come up on, whatever
    // sound holds.
    store_.DeleteAll();
    // The setter is picked by the type held in the variant, so the text "1" is stored as a string
    // and not as a number.
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) store_.SetInt("sound", v);
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) store_.SetString("sound", v);
        },
        c.stored);
    log_.Clear();
    GameConfig config;
    config.OnEnable();
    EXPECT_EQ(config.sound.Value(), c.on) << i;
    EXPECT_EQ(store_.GetInt("sound", -7), c.rewritten) << i;
    EXPECT_EQ(!log_.lines.empty(), c.logged) << i;
    EXPECT_TRUE(config.bgm.Value()) << i;
  }
}

TEST_F(GameConfigSwitches, EveryChangeIsWrittenAtOnce) {
  // Sound starts off so that switching it on is a real change; the two missing keys start on and
  // are switched off.
  store_.SetInt("sound", 0);
  GameConfig config;
  config.OnEnable();
  EXPECT_FALSE(config.sound.Value());
  config.sound.SetValue(true);
  EXPECT_EQ(store_.GetInt("sound", -1), 1);
  config.SetVibrationOn(false);
  EXPECT_EQ(store_.GetInt("vibration", -1), 0);
  config.bgm.SetValue(false);
  EXPECT_EQ(store_.GetInt("bgm", -1), 0);
}

/// Counts every write, so a duplicate writer shows.
class CountingStore : public PreferenceStore {
 public:
  std::vector<std::string> writes;

 protected:
  const PreferenceValue* Find(std::string_view key) const override {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  void Put(std::string_view key, PreferenceValue value) override {
    // The key is noted before the value is looked at, so rewriting an equal value still counts as
    // a write.
    writes.emplace_back(key);
    values_[std::string(key)] = std::move(value);
  }
  void Erase(std::string_view key) override { values_.erase(std::string(key)); }
  void EraseAll() override { values_.clear(); }

 private:
  PreferenceMap values_;
};

TEST_F(GameConfigSwitches, KeysAreRewrittenOnEveryEnableAndOncePerChange) {
  CountingStore counting;
  Platform::SetPrefs(&counting);
  GameConfig config;
  config.OnEnable();
  EXPECT_EQ(counting.writes, (std::vector<std::string>{"bgm", "sound", "vibration"}));
  counting.writes.clear();
  config.OnEnable();
  EXPECT_EQ(counting.writes, (std::vector<std::string>{"bgm", "sound", "vibration"}));
  counting.writes.clear();
  // The config has been enabled twice by now. If the second enable had added another writer, this
  // one change would list sound twice.
  config.sound.SetValue(false);
  config.sound.SetValue(false);  // not a change
  EXPECT_EQ(counting.writes, (std::vector<std::string>{"sound"}));
  // The counting store is a local and dies before TearDown runs, so the platform must stop
  // pointing at it here.
  Platform::SetPrefs(&store_);
}

TEST_F(GameConfigSwitches, ConfigOfTheNextLaunchReadsWhatThisOneWrote) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("yorla-gameconfig-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  // Files left in this directory would be read as stored switches, so it is emptied before the
  // first store opens.
  std::filesystem::remove_all(dir);
  {
    // Each block plays one launch. Its store is closed at the end of the block, so the second
    // block can only learn the values from disk.
    SqlitePreferenceStore disk(dir);
    Platform::SetPrefs(&disk);
    GameConfig config;
    config.OnEnable();
    config.sound.SetValue(false);
    config.SetVibrationOn(false);
    config.SetVibrationOn(true);
    config.bgm.SetValue(false);
    Platform::SetPrefs(&store_);
  }
  {
    SqlitePreferenceStore disk(dir);
    Platform::SetPrefs(&disk);
    GameConfig config;
    config.OnEnable();
    EXPECT_FALSE(config.bgm.Value());
    EXPECT_FALSE(config.sound.Value());
    EXPECT_TRUE(config.vibration.Value());
    Platform::SetPrefs(&store_);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(GameConfigSwitches, AssetFromDataKeepsItsValuesAndIsEnabledOnLoad) {
  UseTestData();
  // This has to be stored before the load, since loading enables the config and that is when the
  // switches are read.
  store_.SetInt("bgm", 0);
  auto* config = AssetDatabase::Instance().Load<GameConfig>("core/game_config");
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->testMode);
  EXPECT_TRUE(config->usePseudoNetwork);
  EXPECT_TRUE(config->playerUsingShield);
  EXPECT_FALSE(config->playerUsingBooster);
  EXPECT_FALSE(config->bgm.Value());
  EXPECT_TRUE(config->sound.Value());
  // Nothing here calls OnEnable, so the written default shows that the load did.
  EXPECT_EQ(store_.GetInt("vibration", -1), 1);
}

}  // namespace
