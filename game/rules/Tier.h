#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

/// The thirteen tiers of the standing ladder. 0 to 4 are unranked (nine levels each), 5 and above ranked.
/// `LEGEND` exists on the ladder but no race result ever produces it.
enum class Tier : std::int32_t {
  WOOD = 0,
  STONE = 1,
  BRONZE = 2,
  SILVER = 3,
  GOLD = 4,
  PRO = 5,
  HERO = 6,
  MASTER = 7,
  GRAND_MASTER = 8,
  CHALLENGER = 9,
  CHAMPION = 10,
  ULTIMATE_CHAMPION = 11,
  LEGEND = 12,
};

/// Number of tier values, `WOOD` to `LEGEND`.
inline constexpr std::int32_t tierCount = 13;

/// The tier's name as written in code ("GRAND_MASTER"); "UNKNOWN" for a value outside the enumeration.
std::string_view ToString(Tier tier);

/// The name in lower case ("grand_master"), as the server's reward claims and the ranked chart pictures use it.
std::string_view ToLowerName(Tier tier);

/// The tier named exactly `name` (upper case, as `ToString` writes it); nothing for any other text.
std::optional<Tier> TryParseTier(std::string_view name);
