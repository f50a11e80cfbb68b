#pragma once
// Helpers for texts that come from outside (a server's answer, a stored value): how much of one to log, and how
// deep it nests before it is parsed and written again.
#include <cstddef>
#include <string>
#include <string_view>

namespace YorlaAPI {

/// How much of an outside text (a server's answer, the stored log) goes into one log line or one stored note.
inline constexpr std::size_t kClipBytes = 4096;

/// `text` when it has at most `maxBytes` bytes; else its first `maxBytes` bytes (cut before a split UTF-8 sequence)
/// followed by "... (N bytes in all)", so a huge answer never becomes a huge log line.
std::string ClipText(std::string_view text, std::size_t maxBytes = kClipBytes);

/// How deep the arrays and objects of a JSON text nest (brackets inside strings not counted; the text need not be
/// valid). Writing a parsed value goes one call deeper per level, so a text nested without end is never written
/// back whole.
std::size_t JsonNestingDepth(std::string_view text);

}  // namespace YorlaAPI
