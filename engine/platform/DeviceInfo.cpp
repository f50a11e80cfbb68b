/*
 * Works out the user's language and screen density, letting an override win over what the system
 * reports and ending in a fixed default. Language walks the locale variables and hands their
 * values to LanguageFromLocale, whose empty result means keep looking, while Unknown is an answer
 * that ends the search.
 */
#include "engine/platform/DeviceInfo.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {
constexpr std::array<std::pair<std::string_view, SystemLanguage>, 7> kCodes{{
    {"en", SystemLanguage::English},
    {"ko", SystemLanguage::Korean},
    {"ja", SystemLanguage::Japanese},
    {"zh", SystemLanguage::Chinese},
    {"de", SystemLanguage::German},
    {"fr", SystemLanguage::French},
    {"es", SystemLanguage::Spanish},
}};
}  // namespace

const char* LanguageName(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::English: return "English";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::German: return "German";
    case SystemLanguage::French: return "French";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Unknown: break;
  }
  return "Unknown";
}

// Empty text gives nullopt; a language outside kCodes gives Unknown, so "pt_BR" is cut to "pt" and
// yields Unknown.
std::optional<SystemLanguage> LanguageFromLocale(std::string_view locale) {
  if (locale.empty()) return std::nullopt;
  if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return SystemLanguage::English;
  // The language is the part before any territory, codeset or modifier: "ko_KR.UTF-8@euro".
  const size_t end = locale.find_first_of("_-.@");
  // With no separator `end` is npos and the whole text is kept.
  const std::string_view lang = locale.substr(0, end);
  if (lang.size() < 2 || lang.size() > 3) return SystemLanguage::Unknown;
  std::string lower;
  // The cast to unsigned char matters: tolower is undefined for negative char values.
  for (char c : lang) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (auto& [code, language] : kCodes)
    if (lower == code) return language;
  return SystemLanguage::Unknown;
}

// Exact match only: "ko" is accepted, while "KO" and "ko_KR" give nullopt.
std::optional<SystemLanguage> ParseLanguageOption(std::string_view code) {
  for (auto& [c, language] : kCodes)
    if (code == c) return language;
  return std::nullopt;
}

SystemLanguage DeviceInfo::Language() const {
  if (languageOverride_) return *languageOverride_;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = env_(name);
    if (!value || value->empty()) continue;
    // LANGUAGE is a priority list: "ko:en".
    std::string_view first(*value);
    if (std::string_view(name) == "LANGUAGE") first = first.substr(0, first.find(':'));
    // A LANGUAGE of ":en" leaves an empty first entry, so the next variable is tried.
    if (auto language = LanguageFromLocale(first)) return *language;
  }
  return SystemLanguage::English;
}

float DeviceInfo::Dpi() const {
  if (dpiOverride_) return *dpiOverride_;
  if (screenDpi_) return *screenDpi_;
  return kDefaultDpi;
}

}  // namespace engine
