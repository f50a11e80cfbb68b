#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

/// Characters (code points) in a UTF-8 text; a stray continuation byte counts as its own character.
size_t Length(std::string_view s);
/// The first `n` characters.
std::string_view Prefix(std::string_view s, size_t n);
/// Removes the last character (all of its bytes); nothing on an empty text.
void PopBack(std::string& s);
/// Typed text without control characters (newlines, tabs, escapes).
std::string Printable(std::string_view typed);

}  // namespace engine::utf8
