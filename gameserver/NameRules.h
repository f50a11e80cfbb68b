#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

/// Player names: 2 to 12 characters of Latin letters, digits, Hangul syllables, "_" and "-", with single spaces
/// between words. Two names that differ only in the case of Latin letters are the same name.
class NameRules {
 public:
  static constexpr std::size_t minLength = 2;
  static constexpr std::size_t maxLength = 12;

  /// Why `name` cannot be a name, or nothing when it can.
  static std::optional<std::string> Problem(std::string_view name);
  /// The text two names share when they count as the same (Latin letters in lower case).
  static std::string Key(std::string_view name);
  /// A valid name made from a display name of the sign-in (characters it may not hold dropped, spaces
  /// collapsed, cut to the longest allowed); "Player" when too little is left.
  static std::string FromDisplayName(std::string_view displayName);
};

}  // namespace gameserver
