/*
 * Derives a sortable score, a day text and the records sent to the game from an account, without
 * changing the account itself.
 */
#include "gameserver/Account.h"

#include <algorithm>
#include <memory>

namespace gameserver {

// The step is multiplied by 2^32, more than any 32-bit rating can reach, so step 45 with rating 0
// still sorts above step 44 with any rating.
std::int64_t StandingScore(const YorlaAPI::UserTier& standing) {
  // Ratings below 0 are never written by the rules; they would sort as 0.
  return static_cast<std::int64_t>(std::max(standing.tier, 0)) * 4294967296LL + std::max(standing.rating, 0);
}

std::string DayOf(YorlaAPI::DateTime t) { return YorlaAPI::FormatTimeText(t).substr(0, 10); }

YorlaAPI::UserState ToUserState(const Account& a, YorlaAPI::DateTime now) {
  YorlaAPI::UserState s = a.state;
  // The count is cleared in the copy only, so a new day needs no write to the account just to be
  // shown correctly.
  if (a.adRefillDay != DayOf(now)) s.today_heart_ad_count = 0;
  return s;
}

YorlaAPI::User ToUser(const Account& a, YorlaAPI::DateTime now) {
  YorlaAPI::User u;
  u.id = a.id;
  u.username = a.username;
  u.user_state = std::make_shared<YorlaAPI::UserState>(ToUserState(a, now));
  u.user_tier = std::make_shared<YorlaAPI::UserTier>(a.standing);
  return u;
}

}  // namespace gameserver
