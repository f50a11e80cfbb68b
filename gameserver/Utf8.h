#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace gameserver {

/// One character of a UTF-8 text and the bytes that spell it.
struct CodePoint {
  char32_t value;
  std::string_view bytes;
};

/// The characters of `text`, or nothing when it is not well-formed UTF-8 (overlong forms and surrogates are not).
std::optional<std::vector<CodePoint>> DecodeUtf8(std::string_view text);

inline bool IsUtf8(std::string_view text) { return DecodeUtf8(text).has_value(); }

}  // namespace gameserver
