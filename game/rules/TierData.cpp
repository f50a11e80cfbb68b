/*
 * Turns the server's raw pair into a tier with a level or rating, and works out the pair that
 * follows a race. GetUpdatedTier takes a change from GetIncrement, applies it to the raw step or
 * the rating and constructs a new standing, so promotion and demotion fall out of the
 * constructor's arithmetic. The display methods derive texts and picture indexes from that result.
 */
#include "game/rules/TierData.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"

namespace {
constexpr std::int32_t levelsPerTier = 9;
constexpr std::int32_t ratingPerTier = 500;
}  // namespace

TierData::TierData(std::int32_t _rawTier, std::int32_t _rawRating) : rawTier(_rawTier), rawRating(_rawRating) {
  if (rawTier >= rankedRawTier) {
    // Rating 1200 gives 1200 / 500 = 2, two tiers above PRO: MASTER. The clamp keeps ratings of
    // 3500 and more at ULTIMATE_CHAMPION.
    tier = static_cast<Tier>(std::clamp(rawRating / ratingPerTier + static_cast<std::int32_t>(Tier::PRO), 0,
                                        static_cast<std::int32_t>(Tier::ULTIMATE_CHAMPION)));
    rating = rawRating;
  } else if (rawTier >= 0 && rawRating == 0) {
    // Step 11 gives tier 1, level 2.
    tier = static_cast<Tier>(rawTier / levelsPerTier);
    rating = rawTier % levelsPerTier;
  }
  // Any other pair is not one the game writes: it stays WOOD level 0.
}

TierData::TierData(const YorlaAPI::UserTier& rawTierData) : TierData(rawTierData.tier, rawTierData.rating) {}

std::shared_ptr<YorlaAPI::UserTier> TierData::GetRawTier() const {
  auto raw = std::make_shared<YorlaAPI::UserTier>();
  raw->tier = rawTier;
  raw->rating = rawRating;
  return raw;
}

std::int32_t TierData::GetIncrement(Tier currentTier, std::int32_t ranking, bool watchedAd) {
  const auto t = static_cast<std::int32_t>(currentTier);
  if (t < 0) throw std::out_of_range("TierData::GetIncrement: tier out of range");
  if (ranking < 0) throw std::out_of_range("TierData::GetIncrement: ranking out of range");
  // The upper bound is left to at(), which throws the same std::out_of_range for a place past 9.
  const auto place = static_cast<std::size_t>(ranking);
  if (currentTier >= Tier::PRO) {
    const std::int32_t v = ratingIncrement.at(static_cast<std::size_t>(t - 5)).at(place);
    if (!watchedAd) return v;
    return v > 0 ? 2 * v : 0;
  }
  return tierIncrement.at(currentTier == Tier::WOOD ? 0 : 1).at(place).at(watchedAd ? 1 : 0);
}

TierData TierData::GetUpdatedTier(std::int32_t ranking, bool watchedAd) const {
  const std::int32_t inc = GetIncrement(tier, ranking, watchedAd);
  std::int32_t newTier;
  std::int32_t newRating;
  if (rawTier < rankedRawTier) {
    newTier = rawTier + inc;
    newRating = 0;
  } else {
    // Dropping a tier needs no extra step: HERO at 510 finishing at place 9 loses 40, and 470
    // reads as PRO.
    newRating = std::max(0, rating + inc);
    newTier = rankedRawTier;
  }
  return TierData(std::clamp(newTier, 0, rankedRawTier), newRating);
}

void TierData::Print() const {
  engine::Log::Info("Tier :: " + std::string(ToString(tier)) + ", Rating :: " + std::to_string(rating));
}

std::int32_t TierData::ShownLevel() const { return IsUnranked() ? levelsPerTier - rating : rating; }

std::string TierData::PictureTag() const {
  std::string tag(ToString(tier));
  if (IsUnranked()) tag += std::to_string(ShownLevel());
  return tag;
}

std::optional<std::int32_t> TierData::StepPictureIndex() const {
  // A ranked step has no picture in the list; so has a level out of 0..8 (a negative rating from the server).
  if (!IsUnranked() || rating < 0 || rating >= levelsPerTier) return std::nullopt;
  // Levels count up while shown levels count down, hence 8 - rating: tier 1 at level 0 (shown as
  // 9) gives 17, at level 8 (shown as 1) gives 9.
  return levelsPerTier * static_cast<std::int32_t>(tier) + 8 - rating;
}

std::string TierData::DisplayName() const {
  std::string name(ToString(tier));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}
