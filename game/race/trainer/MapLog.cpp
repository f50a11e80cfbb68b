/*
 * Files trial logs into three time buckets and reads the best back by walking those buckets in a
 * fixed order, so a log's bucket counts before its time within it.
 */
#include "game/race/trainer/MapLog.h"

#include <algorithm>

#include "engine/object/Reflect.h"
#include "game/race/MapGenerateData.h"

namespace LogAI {

YORLA_STRUCT(Log, id, startAngle, flags, estimatedTime, farthest)
YORLA_TYPE(MapLog, engine::Asset, map, ZeroToTen, TenToTwenty, TwentyToThirty);

void MapLog::AddLog(const Log& log) {
  const float t = log.estimatedTime;
  if (t <= 0) return;
  // The upper bounds are exclusive: a time of exactly 10 goes to TenToTwenty.
  if (t < 10)
    AddToList(ZeroToTen, log);
  else if (t < 20)
    AddToList(TenToTwenty, log);
  else if (t < 30)
    AddToList(TwentyToThirty, log);
}

void MapLog::AddToList(std::vector<Log>& list, const Log& log) {
  if (list.size() < kBucketSize) list.push_back(log);
}

std::vector<Log> MapLog::GetTop5() const {
  std::vector<Log> top;
  for (const std::vector<Log>* bucket : {&ZeroToTen, &TenToTwenty, &TwentyToThirty}) {
    std::vector<Log> sorted = *bucket;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Log& a, const Log& b) { return a.estimatedTime > b.estimatedTime; });
    for (const Log& l : sorted) {
      // With 3, 4 and 2 logs filed, the result is 3 from the first bucket and 2 from the second.
      if (top.size() == 5) return top;
      top.push_back(l);
    }
  }
  return top;
}

}  // namespace LogAI
