#pragma once
#include <chrono>
#include <optional>

#include "game/rules/TierData.h"
#include "gameserver/Account.h"
#include "gameserver/HeartRules.h"

namespace gameserver {

/// The standing after a race, and the rewards for reaching a tier.
class StandingRules {
 public:
  static constexpr int places = 10;

  struct Update {
    TierData result;
    /// The client's target differed from the result (a stale or a modified client); the result is what counts.
    bool targetMismatch = false;
  };

  /// Applies the tier rules to the stored standing for a race finished at 0-based `ranking` (0..9, checked by the
  /// caller), reported `now`. Refused when no race was started since the last update. The device starts its next
  /// race after it reported this one, so no later race can be dated before now (give or take the skew).
  static RuleResult ApplyRace(Account& a, int ranking, bool watchedAd, const YorlaAPI::UserTier& target,
                              YorlaAPI::DateTime now, const RaceClock& clock, Update* out);

  /// The tier named by a reward claim ("pro", "grand_master"; any case); nothing for a text that names no tier.
  static std::optional<Tier> RewardTier(std::string_view name);

  /// May the reward of `tier` be claimed (apart from "once", which the store keeps)? Only tiers above WOOD that
  /// the standing has reached have one.
  static RuleResult CheckReward(const Account& a, Tier tier);

  /// Gives the reward of `tier`: hearts to 5 below PRO, a free period of 15 minutes from PRO to GRAND_MASTER and
  /// of 30 minutes from CHALLENGER on.
  static void GiveReward(Account& a, Tier tier, YorlaAPI::DateTime now);
  static std::chrono::minutes FreePeriodOf(Tier tier);
};

}  // namespace gameserver
