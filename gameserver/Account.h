#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/Records.h"
#include "game/rules/TimeText.h"

namespace gameserver {

/// Everything the server keeps of one player: the state and standing the game sees, and what the rules need to
/// remember between requests.
struct Account {
  std::int64_t id = 0;
  std::string username;
  /// `today_heart_ad_count` counts the refills of `adRefillDay`; on any other day it reads 0 (see ToUserState).
  YorlaAPI::UserState state;
  /// "yyyy-MM-dd" (UTC+9) of the refills counted in state.today_heart_ad_count.
  std::string adRefillDay;
  /// The raw pair, as the game stores it.
  YorlaAPI::UserTier standing;
  /// The highest Tier value the standing has reached: the rewards up to it can be claimed.
  std::int32_t bestTier = 0;
  /// use_at of the last race accepted; a later upload must be after it.
  std::string lastUseAt;
  /// A race was started since the last tier update.
  bool racePending = false;
  /// No race may be dated before this: what the account has already lived through on the server's clock (its
  /// creation, a reported result, a heart that came due).
  std::string notBefore;
  /// The last free period granted, kept after it ends: a race started inside it and uploaded later is still free.
  std::string freeFrom, freeUntil;
  /// A banned account cannot sign in, and its sessions are closed.
  bool banned = false;
};

/// A rule's "no": the HTTP status, a short machine-readable code and a sentence for people.
struct Refusal {
  int status;
  std::string code;
  std::string message;
};

/// Nothing when the rule accepted (and applied) the request.
using RuleResult = std::optional<Refusal>;

/// The account's standing as one number that sorts like the ladder: the step, then the rating.
std::int64_t StandingScore(const YorlaAPI::UserTier& standing);

/// "yyyy-MM-dd" of a UTC+9 time.
std::string DayOf(YorlaAPI::DateTime t);

/// The state as the game is answered it: the ad refill count reads 0 once its day is over.
YorlaAPI::UserState ToUserState(const Account& a, YorlaAPI::DateTime now);

/// The account record of the game: id, name, state and standing (no e-mail is kept).
YorlaAPI::User ToUser(const Account& a, YorlaAPI::DateTime now);

}  // namespace gameserver
