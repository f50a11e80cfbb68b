#include "gameserver/HeartRules.h"

#include <algorithm>

namespace gameserver {
using YorlaAPI::DateTime;
using YorlaAPI::FormatTimeText;
using YorlaAPI::ParseTimeText;

RuleResult HeartRules::Use(Account& a, DateTime useAt, DateTime now) {
  if (useAt > now + clockSkew)
    return Refusal{409, "use_at_in_future", "use_at " + FormatTimeText(useAt) + " is later than now"};
  if (const auto last = ParseTimeText(a.lastUseAt); last && useAt <= *last)
    return Refusal{409, "use_at_not_after_previous",
                   "use_at " + FormatTimeText(useAt) + " is not after the last race, " + a.lastUseAt};
  // Unlike the device, which judges at the moment of use, an upload arrives later: an empty end means none.
  const auto freeUntil = ParseTimeText(a.state.heart_free_until);
  const bool free = freeUntil && !(*freeUntil < useAt);
  if (!free) {
    if (a.state.heart <= 0) return Refusal{409, "no_heart", "no heart left"};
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
  a.state.heart_filled_at = FormatTimeText(*due + refillTime);
  return std::nullopt;
}

RuleResult HeartRules::FreePeriodOver(Account& a, DateTime now) {
  const auto until = ParseTimeText(a.state.heart_free_until);
  if (!until) return Refusal{409, "no_free_period", "no free period is in force"};
  if (now + dueSlack < *until)
    return Refusal{409, "free_period_running", "the free period lasts until " + a.state.heart_free_until};
  a.state.heart_free_until.clear();
  FillHearts(a);
  return std::nullopt;
}

RuleResult HeartRules::RefillByAd(Account& a, DateTime now) {
  const std::string today = DayOf(now);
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
  DateTime from = now;
  if (const auto current = ParseTimeText(a.state.heart_free_until); current && *current > now) from = *current;
  a.state.heart_free_until = FormatTimeText(from + length);
}

void HeartRules::FillHearts(Account& a) { a.state.heart = std::max(a.state.heart, heartMax); }

}  // namespace gameserver
