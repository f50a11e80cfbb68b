/*
 * Keeps player counts per score and per band of neighbouring scores, so a rank comes from summing
 * a few rows instead of counting accounts. Added, Removed and Moved adjust both tables and then
 * call Touched, which raises the list version when the score is high enough to matter.
 * TopListCache compares that version to decide whether its serialized top list still holds. Counts
 * and versions are split into shards by account id, so readers have to sum over the shards.
 */
#include "gameserver/LeaderboardStore.h"

#include <algorithm>
#include <limits>

#include "game/rules/Records.h"

namespace gameserver {

// Only the sign of change counts: above zero adds one player, otherwise one is taken away. The
// shard follows from the account id, so a removal finds the row its addition went to, while
// accounts in different shards do not contend for one row.
void LeaderboardStore::Count(SqlConnection& c, bool band, std::int64_t accountId, std::int64_t key, int change) const {
  const std::int64_t shard = accountId % shards_;
  if (change > 0) {
    c.Send(band ? "INSERT INTO standing_bands (band, shard, players) VALUES (?, ?, 1) "
                  "ON CONFLICT (band, shard) DO UPDATE SET players = standing_bands.players + 1"
                : "INSERT INTO standing_counts (score, shard, players) VALUES (?, ?, 1) "
                  "ON CONFLICT (score, shard) DO UPDATE SET players = standing_counts.players + 1",
           {key, shard});
    return;
  }
  // The last player of a row takes it along; the row stays locked from the update on, so no one else can join it
  // in between. (Reading the count back instead would cost SQLite a table for RETURNING's rows each time.)
  c.Send(band ? "UPDATE standing_bands SET players = players - 1 WHERE band = ? AND shard = ?"
              : "UPDATE standing_counts SET players = players - 1 WHERE score = ? AND shard = ?",
         {key, shard});
  c.Send(band ? "DELETE FROM standing_bands WHERE band = ? AND shard = ? AND players <= 0"
              : "DELETE FROM standing_counts WHERE score = ? AND shard = ? AND players <= 0",
         {key, shard});
}

void LeaderboardStore::CountBoth(SqlConnection& c, std::int64_t accountId, std::int64_t score, int change) const {
  Count(c, false, accountId, score, change);
  Count(c, true, accountId, score / bandWidth, change);
}

void LeaderboardStore::Touched(SqlConnection& c, std::int64_t accountId, std::int64_t score) const {
  // The floor is the score at place listed + margin, or -1 when fewer accounts exist, which lets
  // every non-negative score through. OFFSET counts from zero, hence the - 1. Shard rows refresh
  // their floors at different times, so the lowest is the one tested; a score below it changes
  // nothing.
  c.Send(
      "UPDATE leaderboard_state SET version = version + 1, floor = COALESCE((SELECT score FROM accounts "
      "WHERE banned = 0 ORDER BY score DESC, id ASC LIMIT 1 OFFSET ?), -1) "
      "WHERE id = ? AND ? >= (SELECT MIN(floor) FROM leaderboard_state)",
      {std::int64_t{listed + margin - 1}, accountId % shards_ + 1, score});
}

void LeaderboardStore::Added(SqlConnection& c, std::int64_t accountId, std::int64_t score) const {
  CountBoth(c, accountId, score, +1);
  Touched(c, accountId, score);
}

void LeaderboardStore::Removed(SqlConnection& c, std::int64_t accountId, std::int64_t score) const {
  CountBoth(c, accountId, score, -1);
  Touched(c, accountId, score);
}

void LeaderboardStore::Moved(SqlConnection& c, std::int64_t accountId, std::int64_t from, std::int64_t to) const {
  if (from == to) return;
  // Rows are locked counts before bands, and in each lowest first, so two players crossing each other cannot
  // deadlock.
  const std::int64_t low = std::min(from, to), high = std::max(from, to);
  // A player rising from 100 to 300 leaves the low row (-1) and joins the high one (+1); falling
  // from 300 to 100 swaps the signs.
  const int lowChange = from < to ? -1 : +1;
  Count(c, false, accountId, low, lowChange);
  Count(c, false, accountId, high, -lowChange);
  if (low / bandWidth != high / bandWidth) {
    Count(c, true, accountId, low / bandWidth, lowChange);
    Count(c, true, accountId, high / bandWidth, -lowChange);
  }
  // The higher end decides, as a player dropping out of the list changes it just as one entering
  // does.
  Touched(c, accountId, high);
}

// The enclosing query must name the accounts row a. The literal 128 has to equal bandWidth,
// because it is matched against bands CountBoth stored.
const char* LeaderboardStore::AheadOfColumn() {
  return "(SELECT COALESCE(SUM(players), 0) FROM standing_bands WHERE band > a.score / 128) + "
         "(SELECT COALESCE(SUM(players), 0) FROM standing_counts WHERE score > a.score AND score < "
         "(a.score / 128 + 1) * 128)";
}

const char* LeaderboardStore::VersionColumn() { return "(SELECT SUM(version) FROM leaderboard_state)"; }

std::int64_t LeaderboardStore::Version(SqlConnection& c) const {
  // Every bump raises one shard's version, so the sum changes whichever shard was touched.
  return c.QueryOne("SELECT COALESCE(SUM(version), 0) FROM leaderboard_state")->Int(0);
}

std::vector<LeaderboardStore::Row> LeaderboardStore::Top(SqlConnection& c, int limit) const {
  const SqlRows rows = c.Query(
      "SELECT id, username, tier, rating, score FROM accounts WHERE banned = 0 ORDER BY score DESC, id ASC LIMIT ?",
      {std::int64_t{limit}});
  std::vector<Row> out;
  out.reserve(rows.size());
  // Scores 900, 900, 800 get ranks 1, 1, 3; the test on i keeps a first score of 0 from matching
  // this initial value.
  std::int64_t previousScore = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const std::int64_t score = r.Int(4);
    // The list starts at the very top, so a player's rank is the place of the first player with the same score.
    const std::int32_t rank = i > 0 && score == previousScore ? out.back().rank : static_cast<std::int32_t>(i + 1);
    out.push_back(
        Row{r.Int(0), r.Text(1), static_cast<std::int32_t>(r.Int(2)), static_cast<std::int32_t>(r.Int(3)), rank});
    previousScore = score;
  }
  return out;
}

// With a band width of 128, score 300 lies in band 2: bands from 3 up are summed whole, then
// scores 301 to 383, and one is added.
std::int32_t LeaderboardStore::RankOf(SqlConnection& c, std::int64_t score) const {
  const std::int64_t band = score / bandWidth;
  const auto ahead = c.QueryOne(
                          "SELECT (SELECT COALESCE(SUM(players), 0) FROM standing_bands WHERE band > ?) + "
                          "(SELECT COALESCE(SUM(players), 0) FROM standing_counts WHERE score > ? AND score < ?)",
                          {band, score, (band + 1) * bandWidth})
                         ->Int(0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(ahead + 1, std::numeric_limits<std::int32_t>::max()));
}

void LeaderboardStore::Recount(SqlConnection& c) const {
  c.Exec("DELETE FROM standing_counts");
  c.Exec("DELETE FROM standing_bands");
  c.Exec(
      "INSERT INTO standing_counts (score, shard, players) SELECT score, id % ?, COUNT(*) FROM accounts "
      "WHERE banned = 0 GROUP BY 1, 2",
      {std::int64_t{shards_}});
  // Bands are summed from the counts just rebuilt, so this has to follow that insert.
  c.Exec(
      "INSERT INTO standing_bands (band, shard, players) SELECT score / ?, shard, SUM(players) FROM standing_counts "
      "GROUP BY 1, 2",
      {bandWidth});
  c.Exec(
      "UPDATE leaderboard_state SET version = version + 1, floor = COALESCE((SELECT score FROM accounts "
      "WHERE banned = 0 ORDER BY score DESC, id ASC LIMIT 1 OFFSET ?), -1)",
      {std::int64_t{listed + margin - 1}});
}

std::int64_t LeaderboardStore::DropEmpty(SqlConnection& c) const {
  // Rows at zero add nothing to a rank's sums, so dropping them moves nobody.
  return c.Exec("DELETE FROM standing_counts WHERE players <= 0") +
         c.Exec("DELETE FROM standing_bands WHERE players <= 0");
}

// The version must belong to the snapshot that c reads, or a list would be kept under the wrong
// number. The lock is not held during the query, so callers that miss together may each build the
// list. The shared pointer keeps a caller's text alive after a newer one replaces it.
std::shared_ptr<const std::string> TopListCache::Get(SqlConnection& c, std::int64_t version) const {
  {
    std::lock_guard lock(mutex_);
    if (json_ && version == version_) return json_;
  }
  std::vector<std::shared_ptr<YorlaAPI::LeaderboardRecord>> list;
  for (const auto& row : store_.Top(c, LeaderboardStore::listed)) {
    auto r = std::make_shared<YorlaAPI::LeaderboardRecord>();
    r->user = std::make_shared<YorlaAPI::User>();
    r->user->id = row.id;
    r->user->username = row.username;
    r->user->user_tier = std::make_shared<YorlaAPI::UserTier>(YorlaAPI::UserTier{row.tier, row.rating});
    r->tier = row.tier;
    r->rating = row.rating;
    r->rank = row.rank;
    list.push_back(std::move(r));
  }
  auto json = std::make_shared<const std::string>(YorlaAPI::ToJson(list));
  std::lock_guard lock(mutex_);
  // A reader on an older snapshot answers from it, but keeps the newer list.
  if (version >= version_) {
    version_ = version;
    json_ = json;
  }
  return json;
}

}  // namespace gameserver
