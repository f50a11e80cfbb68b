#pragma once
#include "game/rules/TimeText.h"

/// The game server's clock: Korean wall-clock time (UTC+9), whatever the device's zone or daylight saving. It
/// follows the device's clock (engine::WallClock), so tests and scenarios move it by moving that.
class KoreaTime {
 public:
  KoreaTime() = delete;

  /// The current UTC time plus 9 hours, to the second (cut towards the past), with no zone attached.
  static YorlaAPI::DateTime Now();
};
