#pragma once
// Time texts: every point in time exchanged with the server or stored is "yyyy-MM-ddTHH:mm:ss", UTC+9 wall-clock.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace YorlaAPI {

/// A UTC+9 wall-clock time to the second, with no zone attached. Add std::chrono::seconds to move it; compare
/// with the usual operators. The epoch is 1970-01-01T00:00:00 of that wall clock.
using DateTime = std::chrono::local_seconds;

/// Length of every time text the client writes, and of the prefix it reads.
inline constexpr std::size_t timeTextLength = 19;

/// "2020-03-01T09:05:00": always 19 characters. Times outside the years 0001..9999 are clamped into them.
std::string FormatTimeText(DateTime t);

/// Finer times are cut down to the whole second first (towards the past).
template <class Duration>
std::string FormatTimeText(std::chrono::local_time<Duration> t) {
  return FormatTimeText(std::chrono::floor<std::chrono::seconds>(t));
}

/// Reads the first 19 characters of `text` as "yyyy-MM-ddTHH:mm:ss" (anything after them, such as a fraction or a
/// zone suffix, is ignored). Nothing when the text is shorter, does not have that shape, or names no real moment
/// (month 13, Feb 30, hour 24, year 0000).
std::optional<DateTime> ParseTimeText(std::string_view text);

}  // namespace YorlaAPI
