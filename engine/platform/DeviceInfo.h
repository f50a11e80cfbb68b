#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Environment.h"

namespace engine {

/// The device's interface language. The game only asks whether it is Korean.
enum class SystemLanguage { English, Korean, Japanese, Chinese, German, French, Spanish, Unknown };

/// "English", "Korean", ...
const char* LanguageName(SystemLanguage language);

/// A language from a locale text such as "ko", "ko_KR.UTF-8", "en-US" or "C" (read by its first two
/// letters; "C" and "POSIX" are English). Nothing for an empty text; Unknown for a language not listed.
std::optional<SystemLanguage> LanguageFromLocale(std::string_view locale);

/// The value of `--lang`: "ko", "en", "ja", "zh", "de", "fr" or "es"; nothing for anything else.
std::optional<SystemLanguage> ParseLanguageOption(std::string_view code);

/// Language and screen density of the device.
class DeviceInfo {
 public:
  /// Density used until the window reports one, and headless.
  static constexpr float kDefaultDpi = 160.f;

  explicit DeviceInfo(EnvLookup env = SystemEnvironment()) : env_(std::move(env)) {}

  /// The override when set (`--lang`), else the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES
  /// and LANG that is set and not empty; English when none is.
  SystemLanguage Language() const;
  void SetLanguageOverride(std::optional<SystemLanguage> language) { languageOverride_ = language; }

  /// The override when set, else the density the window reported, else kDefaultDpi.
  float Dpi() const;
  void SetDpiOverride(std::optional<float> dpi) { dpiOverride_ = dpi; }
  /// Called by the window code once it knows the screen.
  void SetScreenDpi(float dpi) { screenDpi_ = dpi; }

 private:
  EnvLookup env_;
  std::optional<SystemLanguage> languageOverride_;
  std::optional<float> dpiOverride_;
  std::optional<float> screenDpi_;
};

}  // namespace engine
