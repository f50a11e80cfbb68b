/*
 * Converts tiers to names and back, using the enumerator's number as the index into two tables.
 * Both tables must therefore keep the order of the enumeration.
 */
#include "game/rules/Tier.h"

#include <array>

namespace {
constexpr std::array<std::string_view, tierCount> upperNames = {
    "WOOD",  "STONE",  "BRONZE",       "SILVER",     "GOLD",     "PRO",
    "HERO",  "MASTER", "GRAND_MASTER", "CHALLENGER", "CHAMPION", "ULTIMATE_CHAMPION",
    "LEGEND"};
constexpr std::array<std::string_view, tierCount> lowerNames = {
    "wood",  "stone",  "bronze",       "silver",     "gold",     "pro",
    "hero",  "master", "grand_master", "challenger", "champion", "ultimate_champion",
    "legend"};

// A Tier can hold any 32-bit number through a cast, so -1 or 13 must be caught before indexing.
bool InRange(Tier tier) {
  auto v = static_cast<std::int32_t>(tier);
  return v >= 0 && v < tierCount;
}
}  // namespace

std::string_view ToString(Tier tier) {
  return InRange(tier) ? upperNames[static_cast<std::size_t>(tier)] : std::string_view("UNKNOWN");
}

std::string_view ToLowerName(Tier tier) {
  return InRange(tier) ? lowerNames[static_cast<std::size_t>(tier)] : std::string_view("unknown");
}

// The match is case-sensitive: "GOLD" is found at index 4, "gold" is not found.
std::optional<Tier> TryParseTier(std::string_view name) {
  for (std::size_t i = 0; i < upperNames.size(); ++i)
    if (upperNames[i] == name) return static_cast<Tier>(i);
  return std::nullopt;
}
