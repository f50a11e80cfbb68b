#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Records.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// What the server knows of a race record: what came (the record, the claimed place), what its replay gave, and
/// the tier update it was used in (so that a verdict that comes after the update can correct it).
struct RaceRecordRow {
  std::int64_t id = 0;
  std::int64_t account = 0;
  /// The race it belongs to: the account's last race start (`use_at`) when it came.
  std::string raceAt;
  std::string receivedAt;
  std::string game;
  std::string record;
  int claimed = 0;
  /// "pending", "verified" (the claim is no better than the replay), "refused" (the claim was better),
  /// "failed" (the verifier refused the record), "unverifiable" (a game version this server cannot replay),
  /// "unchecked" (verification off, or its queue was full).
  std::string verdict;
  /// The replay's place, from 0; -1 until judged, or when there is none.
  int place = -1;
  std::string detail;
  /// The tier update that used it: the ranking it applied, whether an ad was watched, the standing before and
  /// after. `usedRanking` -1: no update used it yet.
  int usedRanking = -1;
  bool watchedAd = false;
  YorlaAPI::UserTier before, after;
};

/// The SQL of the `race_records` table (schema step 9).
class RaceRecordStore {
 public:
  /// Adds a record; answers its id.
  std::int64_t Add(SqlConnection& c, const RaceRecordRow& row) const;
  std::optional<RaceRecordRow> Get(SqlConnection& c, std::int64_t id, bool forUpdate) const;
  /// The newest record of `account`'s race started at `raceAt` that no tier update used yet.
  std::optional<RaceRecordRow> ForRace(SqlConnection& c, std::int64_t account, const std::string& raceAt) const;
  void SetVerdict(SqlConnection& c, std::int64_t id, const std::string& verdict, int place,
                  const std::string& detail) const;
  void MarkUsed(SqlConnection& c, std::int64_t id, int ranking, bool watchedAd, const YorlaAPI::UserTier& before,
                const YorlaAPI::UserTier& after) const;
  /// Records with one of `verdicts`, newest first, at most `limit`.
  std::vector<RaceRecordRow> WithVerdict(SqlConnection& c, const std::vector<std::string>& verdicts, int limit) const;
  /// Records per verdict: (verdict, count), in the verdicts' order.
  std::vector<std::pair<std::string, std::int64_t>> Counts(SqlConnection& c) const;
};

}  // namespace gameserver
