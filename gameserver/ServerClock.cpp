/*
 * Adds nine hours to UTC whole seconds, so the resulting count is not a Unix timestamp.
 */
#include "gameserver/ServerClock.h"

namespace gameserver {

YorlaAPI::DateTime SystemClock::Now() const {
  const auto utc = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return YorlaAPI::DateTime((utc + std::chrono::hours(9)).time_since_epoch());
}

}  // namespace gameserver
