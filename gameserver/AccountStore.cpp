#include "gameserver/AccountStore.h"

#include "gameserver/NameRules.h"

namespace gameserver {
namespace {

constexpr const char* kColumns =
    "id, username, heart, gold, pearl, shield, booster, ad_refills, ad_refill_day, heart_filled_at, ad_removed, "
    "heart_free_until, done_tutorial, tier, rating, best_tier, last_use_at, race_pending";

std::int32_t Int32(const SqlRow& r, std::size_t i) { return static_cast<std::int32_t>(r.Int(i)); }

Account FromRow(const SqlRow& r) {
  Account a;
  a.id = r.Int(0);
  a.username = r.Text(1);
  a.state.heart = Int32(r, 2);
  a.state.gold = Int32(r, 3);
  a.state.pearl = Int32(r, 4);
  a.state.shield = Int32(r, 5);
  a.state.booster = Int32(r, 6);
  a.state.today_heart_ad_count = Int32(r, 7);
  a.adRefillDay = r.Text(8);
  a.state.heart_filled_at = r.Text(9);
  a.state.ad_removed = r.Int(10) != 0;
  a.state.heart_free_until = r.Text(11);
  a.state.done_tutorial = r.Int(12) != 0;
  a.standing.tier = Int32(r, 13);
  a.standing.rating = Int32(r, 14);
  a.bestTier = Int32(r, 15);
  a.lastUseAt = r.Text(16);
  a.racePending = r.Int(17) != 0;
  return a;
}

std::int64_t Flag(bool b) { return b ? 1 : 0; }

}  // namespace

std::optional<std::int64_t> AccountStore::FindByToken(SqlConnection& c, const std::string& tokenHash) const {
  if (auto row = c.QueryOne("SELECT id FROM accounts WHERE token_hash = ?", {tokenHash})) return row->Int(0);
  return std::nullopt;
}

Account AccountStore::Create(SqlConnection& c, const std::string& tokenHash, const std::string& username,
                             const StartingState& start, YorlaAPI::DateTime now) const {
  Account a;
  a.username = username;
  a.state.heart = start.heart;
  a.state.pearl = start.pearl;
  a.state.shield = start.shield;
  a.state.booster = start.booster;
  a.state.heart_filled_at = YorlaAPI::FormatTimeText(now);
  const std::string created = YorlaAPI::FormatTimeText(now);
  const auto row = c.QueryOne(
      "INSERT INTO accounts (token_hash, username, name_key, created_at, heart, gold, pearl, shield, booster, "
      "ad_refills, ad_refill_day, heart_filled_at, ad_removed, heart_free_until, done_tutorial, tier, rating, "
      "best_tier, last_use_at, race_pending, score) "
      "VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 0, '', ?, 0, '', 0, 0, 0, 0, '', 0, 0) RETURNING id",
      {tokenHash, username, NameRules::Key(username), created, std::int64_t{a.state.heart}, std::int64_t{a.state.pearl},
       std::int64_t{a.state.shield}, std::int64_t{a.state.booster}, a.state.heart_filled_at});
  a.id = row->Int(0);
  leaderboard_.Added(c, a.id, StandingScore(a.standing));
  return a;
}

std::optional<Account> AccountStore::Load(SqlConnection& c, std::int64_t id, bool forUpdate) const {
  std::string sql = std::string("SELECT ") + kColumns + " FROM accounts WHERE id = ?";
  if (forUpdate) sql += c.ForUpdate();
  if (auto row = c.QueryOne(sql, {id})) return FromRow(*row);
  return std::nullopt;
}

void AccountStore::Save(SqlConnection& c, const Account& before, const Account& after) const {
  const auto& s = after.state;
  c.Exec(
      "UPDATE accounts SET username = ?, name_key = ?, heart = ?, gold = ?, pearl = ?, shield = ?, booster = ?, "
      "ad_refills = ?, ad_refill_day = ?, heart_filled_at = ?, ad_removed = ?, heart_free_until = ?, "
      "done_tutorial = ?, tier = ?, rating = ?, best_tier = ?, last_use_at = ?, race_pending = ?, score = ? "
      "WHERE id = ?",
      {after.username,
       NameRules::Key(after.username),
       std::int64_t{s.heart},
       std::int64_t{s.gold},
       std::int64_t{s.pearl},
       std::int64_t{s.shield},
       std::int64_t{s.booster},
       std::int64_t{s.today_heart_ad_count},
       after.adRefillDay,
       s.heart_filled_at,
       Flag(s.ad_removed),
       s.heart_free_until,
       Flag(s.done_tutorial),
       std::int64_t{after.standing.tier},
       std::int64_t{after.standing.rating},
       std::int64_t{after.bestTier},
       after.lastUseAt,
       Flag(after.racePending),
       StandingScore(after.standing),
       after.id});
  leaderboard_.Moved(c, after.id, StandingScore(before.standing), StandingScore(after.standing));
}

bool AccountStore::NameTaken(SqlConnection& c, const std::string& nameKey, std::int64_t except) const {
  return c.QueryOne("SELECT id FROM accounts WHERE name_key = ? AND id <> ?", {nameKey, except}).has_value();
}

}  // namespace gameserver
