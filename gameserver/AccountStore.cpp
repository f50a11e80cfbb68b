/*
 * Maps accounts to rows of the accounts table through one list of columns, from which the SELECT,
 * INSERT and UPDATE texts are all built. The four lookups end in LoadWhere and differ in the
 * tables and condition they hand it. Create, Save and Delete write the rows and then tell the
 * leaderboard, which follows only accounts that are not banned. Nothing here opens or commits a
 * transaction, so the row and leaderboard changes stay together only if the caller wraps them in
 * one.
 */
#include "gameserver/AccountStore.h"

#include <type_traits>
#include <variant>

#include "gameserver/NameRules.h"

namespace gameserver {
namespace {

/// A field of an Account that a column holds.
using Field = std::variant<std::int32_t*, std::string*, bool*>;

/// One column of the accounts table: the field it holds, or (a column derived from others) its value.
struct Column {
  const char* name;
  // Null for a derived column, which is written but not read back into an Account.
  Field (*field)(Account&);
  SqlValue (*derived)(const Account&) = nullptr;
};

// The order counts: SelectList and FromRow walk this list alike to pair a result position with a
// field, and Create does the same with names and values. A field added here is selected, inserted
// and updated without further changes in these functions. The name key and the score are computed
// again from the name and the standing whenever they are written or compared, so they can't drift
// from them.
const Column kColumns[] = {
    {"username", [](Account& a) -> Field { return &a.username; }},
    {"name_key", nullptr, [](const Account& a) { return SqlValue(NameRules::Key(a.username)); }},
    {"heart", [](Account& a) -> Field { return &a.state.heart; }},
    {"gold", [](Account& a) -> Field { return &a.state.gold; }},
    {"pearl", [](Account& a) -> Field { return &a.state.pearl; }},
    {"shield", [](Account& a) -> Field { return &a.state.shield; }},
    {"booster", [](Account& a) -> Field { return &a.state.booster; }},
    {"ad_refills", [](Account& a) -> Field { return &a.state.today_heart_ad_count; }},
    {"ad_refill_day", [](Account& a) -> Field { return &a.adRefillDay; }},
    {"heart_filled_at", [](Account& a) -> Field { return &a.state.heart_filled_at; }},
    {"ad_removed", [](Account& a) -> Field { return &a.state.ad_removed; }},
    {"heart_free_until", [](Account& a) -> Field { return &a.state.heart_free_until; }},
    {"done_tutorial", [](Account& a) -> Field { return &a.state.done_tutorial; }},
    {"tier", [](Account& a) -> Field { return &a.standing.tier; }},
    {"rating", [](Account& a) -> Field { return &a.standing.rating; }},
    {"score", nullptr, [](const Account& a) { return SqlValue(StandingScore(a.standing)); }},
    {"best_tier", [](Account& a) -> Field { return &a.bestTier; }},
    {"last_use_at", [](Account& a) -> Field { return &a.lastUseAt; }},
    {"race_pending", [](Account& a) -> Field { return &a.racePending; }},
    {"not_before", [](Account& a) -> Field { return &a.notBefore; }},
    {"free_from", [](Account& a) -> Field { return &a.freeFrom; }},
    {"free_until", [](Account& a) -> Field { return &a.freeUntil; }},
    {"banned", [](Account& a) -> Field { return &a.banned; }},
};

SqlValue ValueOf(const Column& col, const Account& a) {
  if (col.derived) return col.derived(a);
  // The field is only read here.
  return std::visit(
      [](auto* f) -> SqlValue {
        using T = std::remove_pointer_t<decltype(f)>;
        // Numbers and flags both travel as 64-bit integers, a flag as 0 or 1; FromRow turns them
        // back.
        if constexpr (std::is_same_v<T, std::string>)
          return *f;
        else
          return std::int64_t{*f};
      },
      col.field(const_cast<Account&>(a)));
}

/// "a.id, a.username, ..." of the columns an Account is read from.
const std::string& SelectList() {
  // Built once, on the first call, and shared by later ones.
  static const std::string list = [] {
    std::string out = "a.id";
    for (const Column& col : kColumns)
      if (col.field) out += std::string(", a.") + col.name;
    return out;
  }();
  return list;
}

// Expects the columns of SelectList from position 0 on, the id first. Further columns behind them
// are ignored, which lets LoadWhere append its extra ones.
Account FromRow(const SqlRow& r) {
  Account a;
  a.id = r.Int(0);
  std::size_t i = 1;
  for (const Column& col : kColumns) {
    // A derived column was not selected, so the position must not advance for it: username is read
    // at 1 and heart at 2, although name_key stands between them in the list.
    if (!col.field) continue;
    std::visit(
        [&](auto* f) {
          using T = std::remove_pointer_t<decltype(f)>;
          if constexpr (std::is_same_v<T, std::string>)
            *f = r.Text(i);
          else if constexpr (std::is_same_v<T, bool>)
            *f = r.Int(i) != 0;
          else
            *f = static_cast<std::int32_t>(r.Int(i));
        },
        col.field(a));
    ++i;
  }
  return a;
}

}  // namespace

// `from` is everything after FROM, condition included, and has to name the accounts table `a`. It
// is joined into the statement as it stands, like `extra`, so values belong in `params`, in the
// order of their question marks.
std::optional<Account> AccountStore::LoadWhere(SqlConnection& c, const std::string& from,
                                               const std::vector<SqlValue>& params, bool forUpdate,
                                               const std::vector<const char*>& extra,
                                               std::vector<std::int64_t>* extraValues) const {
  std::string sql = "SELECT " + SelectList();
  for (const char* column : extra) sql += std::string(", ") + column;
  sql += " FROM " + from;
  if (forUpdate) sql += c.ForUpdate();
  const auto row = c.QueryOne(sql, params);
  // Without a matching row `extraValues` keeps what it held before.
  if (!row) return std::nullopt;
  if (extraValues) {
    extraValues->clear();
    // The extra columns are the last of the row: with 24 columns and two extras, positions 22 and
    // 23 are read. They are read as integers, so their SQL has to yield integers.
    for (std::size_t i = row->size() - extra.size(); i < row->size(); ++i) extraValues->push_back(row->Int(i));
  }
  return FromRow(*row);
}

std::optional<Account> AccountStore::FindByToken(SqlConnection& c, const std::string& tokenHash) const {
  return LoadWhere(c, "accounts a WHERE a.token_hash = ?", {tokenHash}, false);
}

std::optional<Account> AccountStore::Load(SqlConnection& c, std::int64_t id, bool forUpdate,
                                          const std::vector<const char*>& extra,
                                          std::vector<std::int64_t>* extraValues) const {
  return LoadWhere(c, "accounts a WHERE a.id = ?", {id}, forUpdate, extra, extraValues);
}

std::optional<Account> AccountStore::LoadBySession(SqlConnection& c, const std::string& sessionHash,
                                                   YorlaAPI::DateTime now, bool forUpdate,
                                                   const std::vector<const char*>& extra,
                                                   std::vector<std::int64_t>* extraValues) const {
  // A session that expires exactly at `now` is already over. An unknown session and an expired one
  // both give nothing, so the caller can't tell them apart.
  return LoadWhere(c, "sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ? AND s.expires_at > ?",
                   {sessionHash, std::int64_t{now.time_since_epoch().count()}}, forUpdate, extra, extraValues);
}

std::optional<Account> AccountStore::FindByName(SqlConnection& c, const std::string& name, bool forUpdate) const {
  return LoadWhere(c, "accounts a WHERE a.name_key = ?", {NameRules::Key(name)}, forUpdate);
}

Account AccountStore::Create(SqlConnection& c, const std::string& tokenHash, const std::string& username,
                             const StartingState& start, YorlaAPI::DateTime now, YorlaAPI::DateTime notBefore) const {
  Account a;
  a.username = username;
  a.state.heart = start.heart;
  a.state.pearl = start.pearl;
  a.state.shield = start.shield;
  a.state.booster = start.booster;
  a.state.heart_filled_at = YorlaAPI::FormatTimeText(now);
  a.notBefore = YorlaAPI::FormatTimeText(notBefore);
  static const std::string insert = [] {
    // These two columns have no entry in kColumns, so Save does not touch them. They must stay
    // first here and in `values` below, as the marks are filled by position.
    std::string names = "token_hash, created_at", marks = "?, ?";
    for (const Column& col : kColumns) {
      names += std::string(", ") + col.name;
      marks += ", ?";
    }
    return "INSERT INTO accounts (" + names + ") VALUES (" + marks + ") RETURNING id";
  }();
  std::vector<SqlValue> values = {tokenHash, YorlaAPI::FormatTimeText(now)};
  for (const Column& col : kColumns) values.push_back(ValueOf(col, a));
  // The key is known only once the row is inserted, and the leaderboard entry needs it.
  a.id = c.QueryOne(insert, values)->Int(0);
  leaderboard_.Added(c, a.id, StandingScore(a.standing));
  return a;
}

// `before` has to match the stored row, because a column equal in both is left out. Spending a
// heart writes only "heart = ?"; a rename writes the username and, if the key differs too,
// name_key.
void AccountStore::Save(SqlConnection& c, const Account& before, const Account& after) const {
  // Only what changed: fewer bytes to write, and an index is touched only when its column is.
  std::string set;
  std::vector<SqlValue> values;
  for (const Column& col : kColumns) {
    SqlValue value = ValueOf(col, after);
    if (value == ValueOf(col, before)) continue;
    set += (set.empty() ? "" : ", ") + std::string(col.name) + " = ?";
    values.push_back(std::move(value));
  }
  if (!set.empty()) {
    values.emplace_back(after.id);
    c.Send("UPDATE accounts SET " + set + " WHERE id = ?", values);
  }
  const std::int64_t from = StandingScore(before.standing), to = StandingScore(after.standing);
  // A banned account has no place on the leaderboard. A new ban takes it out at the old score, the
  // one it was listed under; lifting a ban puts it back at the new one. An account that stays
  // banned skips both branches, whatever else changed.
  if (before.banned != after.banned) {
    if (after.banned)
      leaderboard_.Removed(c, after.id, from);
    else
      leaderboard_.Added(c, after.id, to);
  } else if (!after.banned) {
    // The move comes first, so the rename that follows can name the entry by its new score.
    leaderboard_.Moved(c, after.id, from, to);
    if (before.username != after.username) leaderboard_.Renamed(c, after.id, to);
  }
}

void AccountStore::Delete(SqlConnection& c, const Account& a) const {
  for (const char* table : {"sessions", "claimed_rewards", "ad_purchases", "race_records"})
    c.Send(std::string("DELETE FROM ") + table + " WHERE account_id = ?", {a.id});
  c.Send("DELETE FROM accounts WHERE id = ?", {a.id});
  // A banned account left the leaderboard when the ban was saved, so it must not be removed a
  // second time.
  if (!a.banned) leaderboard_.Removed(c, a.id, StandingScore(a.standing));
}

// Passing an account's own id as `except` lets it keep its key, as in a rename that changes only
// the case.
bool AccountStore::NameTaken(SqlConnection& c, const std::string& nameKey, std::int64_t except) const {
  return c.QueryOne("SELECT id FROM accounts WHERE name_key = ? AND id <> ?", {nameKey, except}).has_value();
}

}  // namespace gameserver
