/*
 * Checks names a player asks for, derives the key that decides whether two names are the same, and
 * turns display names into names that pass the check. Lengths are counted in code points, not
 * bytes.
 */
#include "gameserver/NameRules.h"

#include "gameserver/Utf8.h"

namespace gameserver {
namespace {

bool Allowed(char32_t c) {
  // The last range is the precomposed Hangul syllables; single jamo are outside it. The space is
  // left to the callers, which treat it by position.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

}  // namespace

std::optional<std::string> NameRules::Problem(std::string_view name) {
  const auto cps = DecodeUtf8(name);
  if (!cps) return "a name must be UTF-8 text";
  if (cps->size() < minLength || cps->size() > maxLength)
    return "a name has " + std::to_string(minLength) + " to " + std::to_string(maxLength) + " characters";
  for (std::size_t i = 0; i < cps->size(); ++i) {
    const char32_t c = (*cps)[i].value;
    if (c == ' ') {
      // Testing i == 0 first keeps the look at the character before it within the text.
      if (i == 0 || i + 1 == cps->size() || (*cps)[i - 1].value == ' ')
        return "spaces may only stand alone between words";
    } else if (!Allowed(c)) {
      return "a name holds letters, digits, Hangul, \"_\", \"-\" and spaces";
    }
  }
  return std::nullopt;
}

std::string NameRules::Key(std::string_view name) {
  std::string key(name);
  // Bytes of multi-byte UTF-8 characters lie outside A to Z, so Hangul passes unchanged.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::string NameRules::FromDisplayName(std::string_view displayName) {
  const auto cps = DecodeUtf8(displayName);
  std::string out;
  std::size_t length = 0;
  if (cps) {
    bool pendingSpace = false;
    for (const auto& [c, bytes] : *cps) {
      if (length == maxLength) break;
      if (c == ' ' || c == '\t') {
        pendingSpace = length > 0;
        continue;
      }
      if (!Allowed(c)) continue;
      // A space is written together with the character after it, so none ends up last. After 11
      // characters there is no room for both, and the space is dropped.
      if (pendingSpace && length + 1 < maxLength) {
        out.push_back(' ');
        ++length;
      }
      pendingSpace = false;
      out += bytes;
      ++length;
    }
  }
  return length >= minLength ? out : std::string("Player");
}

}  // namespace gameserver
