#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gameserver/Sql.h"

namespace gameserver {

/// The leaderboard from the store: the best players through the standing index, and a player's rank from two small
/// tables, players per standing held and players per band of `bandWidth` standings, so neither needs a sort or a
/// count over every account: a rank adds up the bands above the player's and the standings above it in its own
/// band, some hundred rows however many players and standings there are. Rank = 1 + the number of players with a
/// strictly better standing (tied players share a rank). Banned accounts are on neither.
///
/// The list of the best players has a version in the store that moves with every change that could change the
/// list: a player at or above the floor (the standing of the player `listed + margin` places down) who moves,
/// comes, goes or is renamed. The margin is more than the transactions that can run side by side, so a change that
/// one of them makes just below the list, unseen by another that drops a player out of it, cannot bring a player
/// into the list without a version change. The version is the sum of a row per count shard, each moved by the
/// writers of its shard's players, so that writers near the top do not all queue on one row; each row keeps the
/// floor found at its last move, and the lowest of them is the floor a writer compares with (never above the true
/// one: the move that lowers the true floor writes it).
class LeaderboardStore {
 public:
  struct Row {
    std::int64_t id;
    std::string username;
    std::int32_t tier;
    std::int32_t rating;
    std::int32_t rank;
  };
  static constexpr int listed = 100;
  static constexpr int margin = 100;
  /// Standings per band (the schema's: its migration fills the bands with it, and AheadOfColumn spells it). A band
  /// holds one unranked step, or 128 rating points.
  static constexpr std::int64_t bandWidth = 128;

  /// `shards`: count rows per standing (Database::CountShards).
  explicit LeaderboardStore(int shards) : shards_(shards < 1 ? 1 : shards) {}

  /// Keep the counts and the list's version right when an account appears with `score`, moves between scores,
  /// leaves (deleted or banned) or is renamed. Call in the transaction that writes the account, after writing it.
  void Added(SqlConnection& c, std::int64_t accountId, std::int64_t score) const;
  void Moved(SqlConnection& c, std::int64_t accountId, std::int64_t from, std::int64_t to) const;
  void Removed(SqlConnection& c, std::int64_t accountId, std::int64_t score) const;
  void Renamed(SqlConnection& c, std::int64_t accountId, std::int64_t score) const { Touched(c, accountId, score); }

  /// The version of the list of the best players in `c`'s snapshot.
  std::int64_t Version(SqlConnection& c) const;
  /// The same two as columns of a query over accounts `a`: the number of players ahead of `a`, and the list's
  /// version (so that one statement reads a player, its rank and whether the kept list still holds).
  static const char* AheadOfColumn();
  static const char* VersionColumn();
  /// The best `limit` players, best first (ties by the older account).
  std::vector<Row> Top(SqlConnection& c, int limit) const;
  std::int32_t RankOf(SqlConnection& c, std::int64_t score) const;
  /// Counts every account again (after accounts were written around this store, as a bulk import does).
  void Recount(SqlConnection& c) const;
  /// Deletes rows of standings (and bands) nobody holds that two writers racing on one row may leave; returns how
  /// many.
  std::int64_t DropEmpty(SqlConnection& c) const;

 private:
  /// One more or one fewer player in a row of standing_counts ("score") or standing_bands ("band").
  void Count(SqlConnection& c, bool band, std::int64_t accountId, std::int64_t key, int change) const;
  void CountBoth(SqlConnection& c, std::int64_t accountId, std::int64_t score, int change) const;
  /// A player with `score` changed: the list's version moves (and its floor is found again) when the player could
  /// be on it.
  void Touched(SqlConnection& c, std::int64_t accountId, std::int64_t score) const;
  int shards_;
};

/// The best players as the game's leaderboard shows them, as JSON, kept between versions of the list: the same for
/// everyone until the list changes, on this server or on another one sharing the store. Safe from many threads.
class TopListCache {
 public:
  explicit TopListCache(const LeaderboardStore& store) : store_(store) {}

  /// The JSON array of the list at `version` (LeaderboardStore::Version in `c`'s snapshot); read from the store
  /// only when the version has moved.
  std::shared_ptr<const std::string> Get(SqlConnection& c, std::int64_t version) const;

 private:
  const LeaderboardStore& store_;
  mutable std::mutex mutex_;
  mutable std::int64_t version_ = -1;
  mutable std::shared_ptr<const std::string> json_;
};

}  // namespace gameserver
