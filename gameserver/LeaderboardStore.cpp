#include "gameserver/LeaderboardStore.h"

#include <algorithm>
#include <limits>

namespace gameserver {

void LeaderboardStore::Count(SqlConnection& c, std::int64_t accountId, std::int64_t score, int change) const {
  c.Exec(
      "INSERT INTO standing_counts (score, shard, players) VALUES (?, ?, ?) "
      "ON CONFLICT (score, shard) DO UPDATE SET players = standing_counts.players + excluded.players",
      {score, accountId % shards_, std::int64_t{change}});
}

void LeaderboardStore::Added(SqlConnection& c, std::int64_t accountId, std::int64_t score) const {
  Count(c, accountId, score, +1);
}

void LeaderboardStore::Moved(SqlConnection& c, std::int64_t accountId, std::int64_t from, std::int64_t to) const {
  if (from == to) return;
  // Rows are always locked lowest score first, so two players crossing each other cannot deadlock.
  if (from < to) {
    Count(c, accountId, from, -1);
    Count(c, accountId, to, +1);
  } else {
    Count(c, accountId, to, +1);
    Count(c, accountId, from, -1);
  }
}

std::vector<LeaderboardStore::Row> LeaderboardStore::Top(SqlConnection& c, int limit) const {
  const SqlRows rows =
      c.Query("SELECT id, username, tier, rating, score FROM accounts ORDER BY score DESC, id ASC LIMIT ?",
              {std::int64_t{limit}});
  std::vector<Row> out;
  out.reserve(rows.size());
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

std::int32_t LeaderboardStore::RankOf(SqlConnection& c, std::int64_t score) const {
  const auto ahead =
      c.QueryOne("SELECT COALESCE(SUM(players), 0) FROM standing_counts WHERE score > ?", {score})->Int(0);
  return static_cast<std::int32_t>(std::min<std::int64_t>(ahead + 1, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace gameserver
