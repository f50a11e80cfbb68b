/*
 * Loads the three stored switches into reactive properties and keeps the store in step with them.
 * Enabling reads all three first and only then attaches the writers, so each later change reaches
 * the store without an explicit save. It also builds the address of the terms page.
 */
#include "game/core/GameConfig.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "game/server/ApiConstants.h"

YORLA_TYPE(GameConfig, engine::Asset, testMode, playerID, playerUsingBooster, playerUsingShield, usePseudoNetwork,
           termsHost);

namespace {
// A stored switch: the integer 1 is on, a missing key is on, anything else (another number, a text) is off.
bool ReadSwitch(const engine::PreferenceStore& prefs, const char* key) {
  // GetInt hands back its default when the value is not an integer, so two different defaults
  // expose it: a stored text gives 0 and 1, a stored 1 gives 1 both times.
  if (prefs.HasKey(key) && prefs.GetInt(key, 0) != prefs.GetInt(key, 1)) {
    engine::Log::Info(std::string("GameConfig :: \"") + key + "\" is not stored as an integer; reading it as off");
    return false;
  }
  const int stored = prefs.GetInt(key, 1);
  if (stored != 0 && stored != 1)
    engine::Log::Info(std::string("GameConfig :: \"") + key + "\" holds " + std::to_string(stored) +
                      "; reading it as off");
  return stored == 1;
}
}  // namespace

void GameConfig::OnEnable() {
  // Drops the writers of an earlier enable, which would otherwise pile up and write every change
  // twice.
  switchWriters_.Clear();
  const engine::PreferenceStore& prefs = engine::Platform::Prefs();
  bgm.SetValue(ReadSwitch(prefs, "bgm"));
  sound.SetValue(ReadSwitch(prefs, "sound"));
  vibration.SetValue(ReadSwitch(prefs, "vibration"));

  for (auto [property, key] : {std::pair{&bgm, "bgm"}, std::pair{&sound, "sound"}, std::pair{&vibration, "vibration"}})
    property->Subscribe([key = key](bool on) { engine::Platform::Prefs().SetInt(key, on ? 1 : 0); })
        .AddTo(switchWriters_);
}

std::string GameConfig::TermsAddress() const {
  // Trailing slashes go because termsPath starts with its own.
  std::string host = termsHost.empty() ? YorlaAPI::ApiConstants::ApiHost() : termsHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + termsPath;
}
