#pragma once
#include <chrono>
#include <optional>
#include <string_view>

#include "game/rules/TimeText.h"

/// The game server's clock: Korean wall-clock time (UTC+9), whatever the device's zone or daylight saving. It is the
/// device's clock (engine::WallClock, so tests and scenarios move it by moving that) put right by what the server's
/// answers say its clock reads: a device clock that is fast or slow does not move what the server judges (a race's
/// start, when a heart is due, the end of a free period).
class KoreaTime {
 public:
  KoreaTime() = delete;

  /// The current UTC time plus 9 hours, to the second (cut towards the past), with no zone attached, on the server's
  /// clock as last heard.
  static YorlaAPI::DateTime Now();

  /// An answer of the server said its clock read `serverUtc` when it answered: from now on Now() follows the server's
  /// clock, a second behind rather than ever ahead of it. Differences of a second or two (the answer's own delay,
  /// whole seconds) are taken as none.
  static void NoteServerClock(std::chrono::sys_seconds serverUtc);
  /// How far the server's clock is ahead of the device's (negative: the device is fast), as last heard.
  static std::chrono::seconds ServerAhead();
};

/// The time an HTTP Date header names ("Sun, 06 Nov 1994 08:49:37 GMT"), or nothing for any other text.
std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text);
