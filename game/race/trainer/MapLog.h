#pragma once
#include <string>
#include <vector>

#include "engine/object/Asset.h"

class MapGenerateData;

namespace LogAI {

/// One ball's trial on a course: which ball, where its swing started, how often it died (`flags`), the seconds it
/// took per chunk (`estimatedTime`) and the highest point it reached (`farthest`).
struct Log {
  int id = 0;
  float startAngle = 0;
  int flags = 0;
  float estimatedTime = 0;
  float farthest = 0;

  void Reflect(engine::Reflector& r);
};

/// The trials of one course, kept in three buckets by estimated time (under 10, 20 and 30 seconds, at most 100
/// logs each), from which the five best come back. A configuration asset that the training scene fills.
class MapLog : public engine::Asset {
 public:
  static constexpr size_t kBucketSize = 100;

  void Reflect(engine::Reflector& r) override;

  /// Files `log` in its bucket; a time not above 0, or of 30 s or more, is not kept.
  void AddLog(const Log& log);
  /// Appends while `list` holds fewer than 100 logs; later ones are dropped.
  static void AddToList(std::vector<Log>& list, const Log& log);
  /// Up to five logs: the under-10 bucket first, then the under-20 and under-30 ones, each slowest first.
  std::vector<Log> GetTop5() const;

  /// The course the logs describe. Asset setting.
  MapGenerateData* map = nullptr;
  std::vector<Log> ZeroToTen, TenToTwenty, TwentyToThirty;
};

}  // namespace LogAI
