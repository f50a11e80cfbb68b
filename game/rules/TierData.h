#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/rules/Records.h"
#include "game/rules/Tier.h"

/// A standing read from the server's raw pair: the tier and, in an unranked tier, the level 0..8, in a ranked tier
/// the rating points. A value; never changed after construction (hold it as const where it is shared).
///
/// Raw pair: steps 0..44 with rating 0 are the nine levels of WOOD..GOLD; step 45 (or more) is the ranked ladder,
/// 500 rating points a tier from PRO up to ULTIMATE_CHAMPION. Any other pair (a step below 45 with a rating,
/// a negative step) reads as WOOD level 0 and keeps its raw values.
struct TierData {
  /// Steps of the unranked ladder; the ranked ladder is step 45.
  static constexpr std::int32_t rankedRawTier = 45;

  /// Raw-tier steps by [row: 0 in WOOD, 1 in STONE..GOLD][0-based place][1 if an ad was watched].
  static constexpr std::array<std::array<std::array<std::int32_t, 2>, 10>, 2> tierIncrement = {{
      {{{9, 11}, {9, 11}, {9, 11}, {9, 11}, {9, 11}, {0, 11}, {0, 2}, {0, 2}, {0, 2}, {0, 2}}},
      {{{2, 4}, {1, 2}, {1, 2}, {1, 2}, {0, 1}, {0, 1}, {-1, 0}, {-1, 0}, {-1, 0}, {-2, 0}}},
  }};

  /// Rating points without an ad by [tier - PRO][0-based place].
  static constexpr std::array<std::array<std::int32_t, 10>, 7> ratingIncrement = {{
      {{80, 70, 50, 40, 30, 10, -10, -20, -30, -40}},  // PRO
      {{70, 60, 40, 30, 20, 10, -10, -20, -30, -40}},  // HERO
      {{70, 60, 40, 20, 10, -5, -20, -30, -40, -50}},  // MASTER
      {{65, 55, 35, 20, 10, -5, -20, -40, -60, -70}},  // GRAND_MASTER
      {{65, 55, 35, 20, 10, -5, -20, -40, -60, -70}},  // CHALLENGER
      {{60, 50, 20, 20, 5, -10, -30, -40, -60, -70}},  // CHAMPION
      {{40, 30, 20, 10, 5, -20, -30, -50, -70, -90}},  // ULTIMATE_CHAMPION
  }};

  Tier tier = Tier::WOOD;
  /// Level 0..8 in an unranked tier; rating points in a ranked one.
  std::int32_t rating = 0;
  std::int32_t rawTier = 0;
  std::int32_t rawRating = 0;

  /// WOOD level 0, the standing of a new account.
  TierData() = default;
  TierData(std::int32_t _rawTier, std::int32_t _rawRating);
  explicit TierData(const YorlaAPI::UserTier& rawTierData);

  /// A new raw record with this standing's raw pair, as it is sent to the server.
  std::shared_ptr<YorlaAPI::UserTier> GetRawTier() const;

  /// True below PRO.
  bool IsUnranked() const { return tier < Tier::PRO; }

  /// The change that finishing at 0-based `ranking` brings a player of `currentTier`: raw-tier steps below PRO,
  /// rating points from PRO on. With a watched ad a ranked gain is doubled and a ranked loss becomes 0.
  /// Throws std::out_of_range for a ranking outside 0..9 or a tier outside WOOD..ULTIMATE_CHAMPION.
  static std::int32_t GetIncrement(Tier currentTier, std::int32_t ranking, bool watchedAd);

  /// The standing after finishing at 0-based `ranking`. Never leaves the ladder: unranked stays within steps
  /// 0..45 (climbing past GOLD lands on PRO with rating 0), ranked never drops below rating 0.
  TierData GetUpdatedTier(std::int32_t ranking, bool watchedAd) const;

  /// Logs "Tier :: <NAME>, Rating :: <rating>".
  void Print() const;

  // Display conventions shared by the loading slots, result entries and tier popups.

  /// Level shown to players: 9 - rating in an unranked tier (a new WOOD player is WOOD 9); the rating when ranked.
  std::int32_t ShownLevel() const;
  /// Picture tag: the tier name when ranked ("PRO"), the name and the shown level when unranked ("WOOD9").
  std::string PictureTag() const;
  /// Index into the list of the 45 unranked step pictures (ordered by tier, then shown level 1..9):
  /// 9 * tier + 8 - rating. Nothing for a ranked tier (or a level outside 0..8).
  std::optional<std::int32_t> StepPictureIndex() const;
  /// The tier name with underscores as spaces ("GRAND MASTER").
  std::string DisplayName() const;

  bool operator==(const TierData&) const = default;
};
