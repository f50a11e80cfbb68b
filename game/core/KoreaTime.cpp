/*
 * Adds nine hours to whole-second UTC: 18:30:00.7 becomes 03:30:00 the next day.
 */
#include "game/core/KoreaTime.h"

#include <chrono>

#include "engine/time/WallClock.h"

YorlaAPI::DateTime KoreaTime::Now() {
  using namespace std::chrono;
  const auto utc = floor<seconds>(engine::WallClock::Now());
  return YorlaAPI::DateTime{utc.time_since_epoch()} + hours{9};
}
