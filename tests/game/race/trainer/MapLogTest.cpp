/*
 * Checks how log entries are sorted by time into three buckets, how many entries a bucket holds,
 * and which ones the top five picks from them.
 */
#include <gtest/gtest.h>

#include "game/race/trainer/MapLog.h"

using LogAI::Log;
using LogAI::MapLog;

namespace {
Log At(float t, int id = 0) {
  Log l;
  l.id = id;
  l.estimatedTime = t;
  return l;
}
}  // namespace

TEST(MapLog, LogsGoToTheirBucketByTimeAndTheEndsAreExact) {
  struct Case {
    float time;
    size_t zero, ten, twenty;
  };
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{0.01f, 1, 0, 0}, Case{9.99f, 1, 0, 0}, Case{10, 0, 1, 0},
        Case{19.99f, 0, 1, 0}, Case{20, 0, 0, 1}, Case{29.99f, 0, 0, 1}, Case{30, 0, 0, 0}, Case{45, 0, 0, 0}}) {
    MapLog m;
    m.AddLog(At(c.time));
    EXPECT_EQ(m.ZeroToTen.size(), c.zero) << c.time;
    EXPECT_EQ(m.TenToTwenty.size(), c.ten) << c.time;
    EXPECT_EQ(m.TwentyToThirty.size(), c.twenty) << c.time;
  }
}

TEST(MapLog, ABucketKeepsItsFirstHundred) {
  MapLog m;
  // Ids 0 to 99 fill the bucket, and the entry with id 100 is dropped rather than pushing out the
  // oldest.
  for (int i = 0; i < 101; ++i) m.AddLog(At(5, i));
  ASSERT_EQ(m.ZeroToTen.size(), 100u);
  EXPECT_EQ(m.ZeroToTen.back().id, 99);
}

TEST(MapLog, TopFiveTakesTheFastBucketSlowestFirstThenTheHighestOfTheNext) {
  MapLog m;
  for (float t : {3.f, 8.f, 5.f}) m.AddLog(At(t));
  for (float t : {12.f, 19.f, 15.f, 11.f}) m.AddLog(At(t));
  m.AddLog(At(25));
  std::vector<float> got;
  for (const Log& l : m.GetTop5()) got.push_back(l.estimatedTime);
  // The first bucket gives 8, 5, 3 and leaves two places, which go to 19 and 15; 12, 11 and 25
  // find no room.
  EXPECT_EQ(got, (std::vector<float>{8, 5, 3, 19, 15}));
  MapLog few;
  few.AddLog(At(25));
  few.AddLog(At(12));
  ASSERT_EQ(few.GetTop5().size(), 2u);
  EXPECT_EQ(few.GetTop5()[0].estimatedTime, 12);
}
