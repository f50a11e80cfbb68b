/*
 * Turns a finished race into a new tier and rating, and decides and pays out tier rewards.
 * ApplyRace raises bestTier, which CheckReward later reads; GiveReward checks nothing itself, so
 * CheckReward has to come first. The comparisons rely on the Tier values rising in rank order.
 */
#include "gameserver/StandingRules.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace gameserver {

RuleResult StandingRules::ApplyRace(Account& a, int ranking, bool watchedAd, const YorlaAPI::UserTier& target,
                                    YorlaAPI::DateTime now, const RaceClock& clock, Update* out) {
  if (!a.racePending) return Refusal{409, "no_race", "no race was started since the last tier update"};
  const TierData result = TierData(a.standing).GetUpdatedTier(ranking, watchedAd);
  a.standing.tier = result.rawTier;
  a.standing.rating = result.rawRating;
  // The best tier never falls, so a reward stays claimable after the standing drops.
  a.bestTier = std::max(a.bestTier, static_cast<std::int32_t>(result.tier));
  // Clearing the flag makes a repeated report of the same race end in the 409 above.
  a.racePending = false;
  HeartRules::LivedThrough(a, now - clock.skew);
  // The client's target is only compared, never stored.
  if (out) *out = Update{result, target.tier != result.rawTier || target.rating != result.rawRating};
  return std::nullopt;
}

std::optional<Tier> StandingRules::RewardTier(std::string_view name) {
  std::string upper(name);
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return TryParseTier(upper);
}

RuleResult StandingRules::CheckReward(const Account& a, Tier tier) {
  if (tier == Tier::WOOD) return Refusal{409, "no_reward", "the first tier has no reward"};
  if (static_cast<std::int32_t>(tier) > a.bestTier)
    return Refusal{409, "tier_not_reached", std::string(ToString(tier)) + " has not been reached"};
  return std::nullopt;
}

std::chrono::minutes StandingRules::FreePeriodOf(Tier tier) {
  return tier <= Tier::GRAND_MASTER ? std::chrono::minutes(15) : std::chrono::minutes(30);
}

void StandingRules::GiveReward(Account& a, Tier tier, YorlaAPI::DateTime now) {
  if (tier >= Tier::PRO)
    HeartRules::AddFreePeriod(a, FreePeriodOf(tier), now);
  else
    HeartRules::FillHearts(a);
}

}  // namespace gameserver
