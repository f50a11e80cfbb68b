#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gameserver/Sql.h"

namespace gameserver {

/// The leaderboard from the store: the best players through the standing index, and a player's rank from a small
/// table of players per standing, so neither needs a sort or a count over every account.
/// Rank = 1 + the number of players with a strictly better standing (tied players share a rank).
class LeaderboardStore {
 public:
  struct Row {
    std::int64_t id;
    std::string username;
    std::int32_t tier;
    std::int32_t rating;
    std::int32_t rank;
  };

  /// `shards`: count rows per standing (Database::CountShards).
  explicit LeaderboardStore(int shards) : shards_(shards < 1 ? 1 : shards) {}

  /// Keeps the counts right when an account appears with `score` or moves between scores. Call in the
  /// transaction that writes the account.
  void Added(SqlConnection& c, std::int64_t accountId, std::int64_t score) const;
  void Moved(SqlConnection& c, std::int64_t accountId, std::int64_t from, std::int64_t to) const;

  /// The best `limit` players, best first (ties by the older account).
  std::vector<Row> Top(SqlConnection& c, int limit) const;
  std::int32_t RankOf(SqlConnection& c, std::int64_t score) const;

 private:
  void Count(SqlConnection& c, std::int64_t accountId, std::int64_t score, int change) const;
  int shards_;
};

}  // namespace gameserver
