/*
 * Reads numbers from the preference store and turns unusable ones into 0. Both readers go through
 * the same stages: a missing key gives 0 silently, then the stored type is probed, then the range
 * is tested, and a rejected value is logged.
 */
#include "game/characters/CharacterPrefs.h"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/log/Log.h"
#include "engine/platform/Platform.h"

namespace {
void LogUnusable(std::string_view key, const std::string& what) {
  engine::Log::Info("Characters :: \"" + std::string(key) + "\" " + what + "; reading it as 0");
}
// A key holds one type; reading it as another gives the caller's default, so two defaults tell the type apart.
template <class T>
std::string Holds(T value) {
  std::ostringstream text;
  text << "holds " << value;
  return text.str();
}
bool StoredAsInt(const engine::PreferenceStore& prefs, std::string_view key) {
  // A stored 5 gives 5 both times, so it is an int; a stored text gives 0 and then 1, so it is
  // not.
  return prefs.GetInt(key, 0) == prefs.GetInt(key, 1);
}
bool StoredAsFloat(const engine::PreferenceStore& prefs, std::string_view key) {
  const float a = prefs.GetFloat(key, 0.f), b = prefs.GetFloat(key, 1.f);
  // NaN never equals itself, so without the second test a stored NaN would be taken for another
  // type.
  return a == b || (std::isnan(a) && std::isnan(b));
}
}  // namespace

int ReadStoredCount(std::string_view key) {
  const engine::PreferenceStore& prefs = engine::Platform::Prefs();
  if (!prefs.HasKey(key)) return 0;
  if (!StoredAsInt(prefs, key)) {
    LogUnusable(key, "is not stored as a whole number");
    return 0;
  }
  const int value = prefs.GetInt(key, 0);
  if (value < 0) {
    LogUnusable(key, Holds(value));
    return 0;
  }
  return value;
}

float ReadStoredProgress(std::string_view key) {
  const engine::PreferenceStore& prefs = engine::Platform::Prefs();
  if (!prefs.HasKey(key)) return 0.f;
  float value = 0.f;
  if (StoredAsFloat(prefs, key)) {
    value = prefs.GetFloat(key, 0.f);
  } else if (StoredAsInt(prefs, key)) {
    value = static_cast<float>(prefs.GetInt(key, 0));
  } else {
    LogUnusable(key, "is not stored as a number");
    return 0.f;
  }
  // The finite test is needed besides the sign test, because NaN < 0 is false.
  if (!std::isfinite(value) || value < 0.f) {
    LogUnusable(key, Holds(value));
    return 0.f;
  }
  return value;
}
