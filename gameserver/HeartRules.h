#pragma once
#include <chrono>

#include "gameserver/Account.h"

namespace gameserver {

/// How far the server believes the times a device reports. Races are dated by the device (an upload may come
/// long after), so these bound what a date can buy: nothing before what the account has lived through, nothing
/// older than the offline window, nothing in the future beyond the skew, and no two races closer than a race lasts.
struct RaceClock {
  /// How far a device clock may differ from the server's, either way.
  std::chrono::seconds skew{120};
  /// How old a race start may be when it reaches the server (play offline, uploaded later).
  std::chrono::seconds offlineWindow{std::chrono::hours(24 * 7)};
  /// The least time between two race starts of one account: well under the fastest race the game can run
  /// (loading, the 3 s countdown, a climb of the whole course at the speed cap, 3.5 s after the finish).
  std::chrono::seconds shortestRace{20};
};

/// Hearts, as the device's request proxy applies them (so an upload of what the device accepted is accepted
/// again here) plus the rewards that refill them. Each function changes the account only when it accepts.
class HeartRules {
 public:
  static constexpr int heartMax = 5;
  static constexpr std::chrono::seconds refillTime{900};
  static constexpr int adRefillsPerDay = 5;
  /// A heart may be taken this long before it is due (the device's timer fires on the second).
  static constexpr std::chrono::seconds dueSlack{5};

  /// A race started at `useAt`: costs a heart unless a free period covered that moment, and is remembered as the
  /// race a tier update may report. Refused when `useAt` lies outside what `clock` allows (a replayed upload is
  /// not after the last race), or when no heart is left outside a free period.
  static RuleResult Use(Account& a, YorlaAPI::DateTime useAt, YorlaAPI::DateTime now, const RaceClock& clock);
  /// The heart that `heart_filled_at` made due; the next one is due a refill time later. The device takes it when
  /// it is due, so no race after it can be dated before that.
  static RuleResult Acquire(Account& a, YorlaAPI::DateTime now);
  /// The free period is over: it is cleared and the hearts are filled to 5.
  static RuleResult FreePeriodOver(Account& a, YorlaAPI::DateTime now);
  /// An ad was watched: hearts to 5, up to adRefillsPerDay times a day (UTC+9).
  static RuleResult RefillByAd(Account& a, YorlaAPI::DateTime now);
  /// Lengthens the free period by `length`, from its current end if it has not ended yet; a new one starts now.
  static void AddFreePeriod(Account& a, std::chrono::seconds length, YorlaAPI::DateTime now);
  /// Did the free period cover a race started at `useAt`? Only one granted by then (give or take the skew, as
  /// the device's clock dated the race) and not over by then.
  static bool FreeAt(const Account& a, YorlaAPI::DateTime useAt, const RaceClock& clock);
  /// Moves the account's notBefore up to `t` (never back).
  static void LivedThrough(Account& a, YorlaAPI::DateTime t);
  /// Hearts up to 5 when fewer are held.
  static void FillHearts(Account& a);
};

}  // namespace gameserver
