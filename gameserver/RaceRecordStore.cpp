/*
 * Reads and writes the race_records table through a connection the caller passes in, so the
 * caller's transaction decides what commits together. A row is added with its verdict fields and
 * with no tier update; SetVerdict and MarkUsed then fill their own columns in either order,
 * neither touching the other's. The reads that return whole rows share one column list and one
 * converter, which must agree by position.
 */
#include "gameserver/RaceRecordStore.h"

namespace gameserver {
namespace {

// The order matters: FromRow reads these columns by index, from id at 0 to rating_after at 15. A
// column added or moved here needs the same change there.
constexpr const char* kColumns =
    "id, account_id, race_at, received_at, game, record, claimed, verdict, place, detail, used_ranking, watched_ad, "
    "tier_before, rating_before, tier_after, rating_after";

// Expects a row selected with kColumns; another column order would fill the wrong fields without
// an error wherever the types happen to match.
RaceRecordRow FromRow(const SqlRow& r) {
  RaceRecordRow row;
  row.id = r.Int(0);
  row.account = r.Int(1);
  row.raceAt = r.Text(2);
  row.receivedAt = r.Text(3);
  row.game = r.Text(4);
  row.record = r.Text(5);
  row.claimed = static_cast<int>(r.Int(6));
  row.verdict = r.Text(7);
  row.place = static_cast<int>(r.Int(8));
  row.detail = r.Text(9);
  row.usedRanking = static_cast<int>(r.Int(10));
  row.watchedAd = r.Int(11) != 0;
  row.before = {static_cast<std::int32_t>(r.Int(12)), static_cast<std::int32_t>(r.Int(13))};
  row.after = {static_cast<std::int32_t>(r.Int(14)), static_cast<std::int32_t>(r.Int(15))};
  return row;
}

// `rest` is pasted in as SQL text, so it holds only fixed clauses; values go through the "?"
// parameters.
std::string Select(const char* rest) { return std::string("SELECT ") + kColumns + " FROM race_records " + rest; }

}  // namespace

// Ignores the row's own id and its tier-update fields: used_ranking starts at -1, which marks the
// record as unused, and the standings start at 0.
std::int64_t RaceRecordStore::Add(SqlConnection& c, const RaceRecordRow& row) const {
  auto id = c.QueryOne(
      "INSERT INTO race_records (account_id, race_at, received_at, game, record, claimed, verdict, place, detail, "
      "used_ranking, watched_ad, tier_before, rating_before, tier_after, rating_after) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, 0, 0, 0) RETURNING id",
      {row.account, row.raceAt, row.receivedAt, row.game, row.record, std::int64_t{row.claimed}, row.verdict,
       std::int64_t{row.place}, row.detail});
  return id->Int(0);
}

std::optional<RaceRecordRow> RaceRecordStore::Get(SqlConnection& c, std::int64_t id, bool forUpdate) const {
  // With `forUpdate` the connection supplies the locking clause of its own database, appended
  // after the WHERE.
  auto r = c.QueryOne(Select("WHERE id = ?") + (forUpdate ? std::string(" ") + std::string(c.ForUpdate()) : ""), {id});
  if (!r) return std::nullopt;
  return FromRow(*r);
}

std::optional<RaceRecordRow> RaceRecordStore::ForRace(SqlConnection& c, std::int64_t account,
                                                      const std::string& raceAt) const {
  // used_ranking < 0 matches the -1 that Add writes, so a record drops out once MarkUsed stores a
  // ranking from 0 up. If a race sent several records, the highest id wins.
  auto r = c.QueryOne(Select("WHERE account_id = ? AND race_at = ? AND used_ranking < 0 ORDER BY id DESC LIMIT 1"),
                      {account, raceAt});
  if (!r) return std::nullopt;
  return FromRow(*r);
}

void RaceRecordStore::SetVerdict(SqlConnection& c, std::int64_t id, const std::string& verdict, int place,
                                 const std::string& detail) const {
  c.Exec("UPDATE race_records SET verdict = ?, place = ?, detail = ? WHERE id = ?",
         {verdict, std::int64_t{place}, detail, id});
}

// Storing the standing on both sides of the update lets a later verdict work out what that update
// changed.
void RaceRecordStore::MarkUsed(SqlConnection& c, std::int64_t id, int ranking, bool watchedAd,
                               const YorlaAPI::UserTier& before, const YorlaAPI::UserTier& after) const {
  c.Exec(
      "UPDATE race_records SET used_ranking = ?, watched_ad = ?, tier_before = ?, rating_before = ?, tier_after = ?, "
      "rating_after = ? WHERE id = ?",
      {std::int64_t{ranking}, std::int64_t{watchedAd ? 1 : 0}, std::int64_t{before.tier}, std::int64_t{before.rating},
       std::int64_t{after.tier}, std::int64_t{after.rating}, id});
}

std::vector<RaceRecordRow> RaceRecordStore::WithVerdict(SqlConnection& c, const std::vector<std::string>& verdicts,
                                                        int limit) const {
  std::vector<RaceRecordRow> out;
  // One query per verdict, each with the full limit: two verdicts and a limit of 100 can give 200
  // rows, newest first within each verdict and grouped in the order asked.
  for (const std::string& verdict : verdicts)
    for (const SqlRow& r :
         c.Query(Select("WHERE verdict = ? ORDER BY id DESC LIMIT ?"), {verdict, std::int64_t{limit}}))
      out.push_back(FromRow(r));
  return out;
}

std::vector<std::pair<std::string, std::int64_t>> RaceRecordStore::Counts(SqlConnection& c) const {
  std::vector<std::pair<std::string, std::int64_t>> out;
  // A verdict without records still appears, with 0; one missing from this list is not counted at
  // all.
  for (const char* verdict : {"pending", "verified", "refused", "failed", "unverifiable", "unchecked"})
    out.emplace_back(verdict,
                     c.QueryOne("SELECT COUNT(*) FROM race_records WHERE verdict = ?", {std::string(verdict)})->Int(0));
  return out;
}

}  // namespace gameserver
