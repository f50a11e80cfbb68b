/*
 * Spends and restores an account's hearts against race dates reported by the device. A call that
 * can refuse makes its checks before its first write, so a refusal leaves the account as it was.
 * Use depends on what the others leave behind: notBefore, which Acquire raises, and freeFrom and
 * freeUntil, which AddFreePeriod writes and FreeAt reads.
 */
#include "gameserver/HeartRules.h"

#include <algorithm>

namespace gameserver {
using YorlaAPI::DateTime;
using YorlaAPI::FormatTimeText;
using YorlaAPI::ParseTimeText;

namespace {
std::string Seconds(std::chrono::seconds s) { return std::to_string(s.count()) + " s"; }
}  // namespace

RuleResult HeartRules::Use(Account& a, DateTime useAt, DateTime now, const RaceClock& clock) {
  const std::string at = "use_at " + FormatTimeText(useAt);
  if (useAt > now + clock.skew) return Refusal{409, "use_at_in_future", at + " is later than now"};
  if (useAt < now - clock.offlineWindow)
    return Refusal{409, "use_at_too_old", at + " is older than the offline window of " + Seconds(clock.offlineWindow)};
  if (const auto last = ParseTimeText(a.lastUseAt)) {
    // With the default 20 s spacing and a last race at 12:00:00, a replay of 12:00:00 stops here,
    // 12:00:19 is too soon and 12:00:20 passes.
    if (useAt <= *last)
      return Refusal{409, "use_at_not_after_previous", at + " is not after the last race, " + a.lastUseAt};
    if (useAt < *last + clock.shortestRace)
      return Refusal{409, "race_too_soon",
                     at + " is less than " + Seconds(clock.shortestRace) + " after the last race, " + a.lastUseAt};
  }
  if (const auto floor = ParseTimeText(a.notBefore); floor && useAt < *floor)
    return Refusal{409, "use_at_too_early", at + " is before " + a.notBefore + ", which the account has lived through"};
  if (!FreeAt(a, useAt, clock)) {
    if (a.state.heart <= 0) return Refusal{409, "no_heart", "no heart left"};
    // The timer starts only on leaving full hearts: a race at 12:00 sets 12:15, and a second at
    // 12:05 keeps that due time. Counting from useAt means a late upload does not delay the
    // refill.
    if (a.state.heart == heartMax) a.state.heart_filled_at = FormatTimeText(useAt + refillTime);
    a.state.heart -= 1;
  }
  a.lastUseAt = FormatTimeText(useAt);
  a.racePending = true;
  return std::nullopt;
}

RuleResult HeartRules::Acquire(Account& a, DateTime now) {
  if (a.state.heart >= heartMax) return Refusal{409, "hearts_full", "hearts are full"};
  const auto due = ParseTimeText(a.state.heart_filled_at);
  if (!due) return Refusal{409, "heart_not_due", "no time is kept for the next heart"};
  if (now + dueSlack < *due)
    return Refusal{409, "heart_not_due", "the next heart is due at " + a.state.heart_filled_at};
  a.state.heart += 1;
  // Counted from the due time, not from now: a heart due at 12:00 but taken at 12:20 makes the
  // next due at 12:15, so it can be taken at once.
  a.state.heart_filled_at = FormatTimeText(*due + refillTime);
  LivedThrough(a, *due - dueSlack);
  return std::nullopt;
}

RuleResult HeartRules::FreePeriodOver(Account& a, DateTime now) {
  const auto until = ParseTimeText(a.state.heart_free_until);
  if (!until) return Refusal{409, "no_free_period", "no free period is in force"};
  if (now + dueSlack < *until)
    return Refusal{409, "free_period_running", "the free period lasts until " + a.state.heart_free_until};
  // freeFrom and freeUntil stay, so a race dated inside the period but uploaded later is still
  // free.
  a.state.heart_free_until.clear();
  FillHearts(a);
  return std::nullopt;
}

RuleResult HeartRules::RefillByAd(Account& a, DateTime now) {
  const std::string today = DayOf(now);
  // A count left from another day reads as 0.
  const int count = a.adRefillDay == today ? a.state.today_heart_ad_count : 0;
  if (count >= adRefillsPerDay)
    return Refusal{409, "ad_refill_limit",
                   "hearts were refilled by ads " + std::to_string(adRefillsPerDay) + " times today"};
  FillHearts(a);
  a.adRefillDay = today;
  a.state.today_heart_ad_count = count + 1;
  return std::nullopt;
}

void HeartRules::AddFreePeriod(Account& a, std::chrono::seconds length, DateTime now) {
  const auto current = ParseTimeText(a.state.heart_free_until);
  const bool running = current && *current > now;
  if (!running) a.freeFrom = FormatTimeText(now);
  a.state.heart_free_until = FormatTimeText((running ? *current : now) + length);
  a.freeUntil = a.state.heart_free_until;
}

bool HeartRules::FreeAt(const Account& a, DateTime useAt, const RaceClock& clock) {
  const auto from = ParseTimeText(a.freeFrom);
  const auto until = ParseTimeText(a.freeUntil);
  // The skew widens only the start: a period from 12:00 to 13:00 covers 11:58 to 13:00 with 120 s,
  // both ends included.
  return from && until && *from - clock.skew <= useAt && useAt <= *until;
}

void HeartRules::LivedThrough(Account& a, DateTime t) {
  if (const auto floor = ParseTimeText(a.notBefore); !floor || *floor < t) a.notBefore = FormatTimeText(t);
}

void HeartRules::FillHearts(Account& a) { a.state.heart = std::max(a.state.heart, heartMax); }

}  // namespace gameserver
