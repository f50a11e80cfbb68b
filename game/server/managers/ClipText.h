#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace YorlaAPI {

/// How much of an outside text (a server's answer, the stored log) goes into one log line or one stored note.
inline constexpr std::size_t kClipBytes = 4096;

/// `text` when it has at most `maxBytes` bytes; else its first `maxBytes` bytes (cut before a split UTF-8 sequence)
/// followed by "... (N bytes in all)", so a huge answer never becomes a huge log line.
std::string ClipText(std::string_view text, std::size_t maxBytes = kClipBytes);

}  // namespace YorlaAPI
