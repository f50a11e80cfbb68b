#include "embedded/Rivals.h"

#include <array>
#include <string>

#include "game/rules/TierData.h"
#include "gameserver/AccountStore.h"
#include "gameserver/NameRules.h"

namespace embedded {
namespace {

// The names the race's loading screen gives opponents: the rivals on the ranking page are the ones met in races.
constexpr std::array<const char*, 32> kNames = {
    "Marlin", "Coral",  "Kelp",    "Pearl", "Splash", "Otto", "Mina", "Juno", "Rocco", "Sunny", "Tide",
    "Bubba",  "Nori",   "Skipper", "Luna",  "Wavy",   "바다", "하늘", "민준", "서연",  "지우",  "도윤",
    "하윤",   "물방울", "고래",    "파도",  "문어",   "별빛", "초코", "두부", "Minho", "Yuna"};

// The first half stands on the unranked ladder, one every few steps; the second half on the ranked one, up to
// CHAMPION: a new player sees the whole climb ahead and someone to pass at every tier.
YorlaAPI::UserTier StandingOf(std::size_t i) {
  constexpr std::size_t unranked = kNames.size() / 2;
  if (i < unranked) return {static_cast<std::int32_t>(2 + i * (TierData::rankedRawTier - 3) / (unranked - 1)), 0};
  return {TierData::rankedRawTier, static_cast<std::int32_t>(80 + (i - unranked) * 190)};
}

}  // namespace

int RivalCount() { return static_cast<int>(kNames.size()); }

int SeedRivals(gameserver::Database& db, YorlaAPI::DateTime now) {
  int added = 0;
  db.Write([&](gameserver::SqlConnection& c) {
    added = 0;
    if (c.QueryOne("SELECT id FROM accounts WHERE rival = 1 LIMIT 1")) return;
    const gameserver::LeaderboardStore leaderboard(db.CountShards());
    const gameserver::AccountStore accounts(leaderboard);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const std::string name = kNames[i];
      if (accounts.NameTaken(c, gameserver::NameRules::Key(name))) continue;
      // Not 64 hex digits, so no id token's SHA-256 is ever this.
      const gameserver::Account fresh =
          accounts.Create(c, "rival:" + std::to_string(i), name, gameserver::StartingState{}, now, now);
      gameserver::Account placed = fresh;
      // Every seventh name in turn (7 and 32 share no factor): both alphabets on every stretch of the ladder.
      placed.standing = StandingOf(i * 7 % kNames.size());
      placed.bestTier = static_cast<std::int32_t>(TierData(placed.standing.tier, placed.standing.rating).tier);
      accounts.Save(c, fresh, placed);
      c.Exec("UPDATE accounts SET rival = 1 WHERE id = ?", {placed.id});
      ++added;
    }
  });
  return added;
}

}  // namespace embedded
