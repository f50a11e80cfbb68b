#pragma once
#include <chrono>

#include "gameserver/Account.h"

namespace gameserver {

/// Hearts, as the device's request proxy applies them (so an upload of what the device accepted is accepted
/// again here) plus the rewards that refill them. Each function changes the account only when it accepts.
class HeartRules {
 public:
  static constexpr int heartMax = 5;
  static constexpr std::chrono::seconds refillTime{900};
  static constexpr int adRefillsPerDay = 5;
  /// A heart may be taken this long before it is due (the device's timer fires on the second).
  static constexpr std::chrono::seconds dueSlack{5};
  /// How far a device clock may run ahead of the server's before its use_at counts as the future.
  static constexpr std::chrono::seconds clockSkew{60};

  /// A race started at `useAt`: costs a heart unless a free period covered that moment, and is remembered as the
  /// race a tier update may report. Refused when `useAt` lies in the future or not after the last race accepted
  /// (which makes a replayed upload harmless), or when no heart is left outside a free period.
  static RuleResult Use(Account& a, YorlaAPI::DateTime useAt, YorlaAPI::DateTime now);
  /// The heart that `heart_filled_at` made due; the next one is due a refill time later.
  static RuleResult Acquire(Account& a, YorlaAPI::DateTime now);
  /// The free period is over: it is cleared and the hearts are filled to 5.
  static RuleResult FreePeriodOver(Account& a, YorlaAPI::DateTime now);
  /// An ad was watched: hearts to 5, up to adRefillsPerDay times a day (UTC+9).
  static RuleResult RefillByAd(Account& a, YorlaAPI::DateTime now);
  /// Lengthens the free period by `length`, from its current end if it has not ended yet.
  static void AddFreePeriod(Account& a, std::chrono::seconds length, YorlaAPI::DateTime now);
  /// Hearts up to 5 when fewer are held.
  static void FillHearts(Account& a);
};

}  // namespace gameserver
