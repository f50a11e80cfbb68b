/*
 * Builds two small races by hand, summarises them as one WOOD tier and checks the figures per
 * brain, per chunk and per race against sums that can be done on paper. The trial builder fills
 * the plain fields of a ball, and the races add chunks, lengths and flags. The same report is then
 * written as JSON and as text, to show that both writers carry the summary on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/race/trainer/BalanceReport.h"

namespace {
BallTrial Trial(const char* brain, bool finished, float time, int deaths, int fevers, int place) {
  BallTrial t;
  t.brain = brain;
  t.finished = finished;
  t.finishTime = time;
  t.deaths = deaths;
  t.fevers = fevers;
  t.place = place;
  return t;
}
}  // namespace

TEST(BalanceReport, SumsBrainsChunksAndRacesOverTheTrials) {
  RaceRecord a, b;
  a.balls = {Trial("smart", true, 50, 1, 1, 1), Trial("dumb", true, 130, 4, 0, 2), Trial("dumb", false, 0, 9, 0, 3)};
  a.balls[2].stuck = true;
  a.chunks = {{"L0_stairs", 6, 2, 1}, {"L0_gates", 1, 0, 0}};
  a.resultShown = true;
  a.raceLength = 60;
  a.playerFinished = true;
  a.resultDelay = 3.5f;
  b.balls = {Trial("smart", true, 70, 3, 0, 2), Trial("dumb", true, 40, 0, 2, 1)};
  b.chunks = {{"L0_gates", 2, 1, 0}};
  b.resultShown = true;
  b.timedOut = true;
  b.raceLength = 180;
  const TierReport r = Summarize("WOOD", {a, b});
  ASSERT_EQ(r.brains.size(), 2u);
  const BrainSummary& smart = r.brains[0];
  EXPECT_EQ(smart.brain, "smart");
  EXPECT_EQ(smart.races, 2);
  EXPECT_EQ(smart.trials, 2);
  EXPECT_DOUBLE_EQ(smart.finishedShare, 1);
  EXPECT_DOUBLE_EQ(smart.meanTime, 60);
  EXPECT_NEAR(smart.spread, 14.142, 1e-3);  // sample deviation of 50 and 70
  EXPECT_DOUBLE_EQ(smart.slowest, 70);
  EXPECT_DOUBLE_EQ(smart.deathsPerRace, 2);
  EXPECT_DOUBLE_EQ(smart.feverShare, 0.5);
  EXPECT_DOUBLE_EQ(smart.meanPlace, 1.5);
  EXPECT_DOUBLE_EQ(smart.winShare, 0.5);
  EXPECT_DOUBLE_EQ(smart.top3Share, 1);
  EXPECT_DOUBLE_EQ(smart.lastShare, 0.5) << "second of two is last";
  const BrainSummary& dumb = r.brains[1];
  // Two dumb balls run in race a and one in race b, so races counts 2 while trials counts 3.
  EXPECT_EQ(dumb.races, 2);
  EXPECT_EQ(dumb.trials, 3);
  EXPECT_NEAR(dumb.finishedShare, 2.0 / 3, 1e-9);
  EXPECT_NEAR(dumb.within120Share, 1.0 / 3, 1e-9) << "130 s is a finish, but not within 120 s";
  // Only finishes enter the times: 130 and 40 have the median 85, while the 0 of the unfinished
  // ball would have pulled it down to 40.
  EXPECT_DOUBLE_EQ(dumb.medianTime, 85);
  EXPECT_NEAR(dumb.winShare, 1.0 / 3, 1e-9);
  EXPECT_NEAR(dumb.lastShare, 1.0 / 3, 1e-9) << "third of three is last";
  EXPECT_NEAR(dumb.stuckShare, 1.0 / 3, 1e-9);
  ASSERT_EQ(r.chunks.size(), 2u);
  EXPECT_EQ(r.chunks[0].name, "L0_stairs") << "the deadliest first";
  // L0_gates is laid once in each race, with 1 and 2 deaths: the counts add up to 3 under one
  // name, behind the 6 of L0_stairs.
  EXPECT_EQ(r.chunks[1].laid, 2);
  EXPECT_EQ(r.chunks[1].deaths, 3);
  EXPECT_EQ(r.chunks[1].playerDeaths, 1);
  EXPECT_DOUBLE_EQ(r.beforeTimeoutShare, 0.5);
  EXPECT_DOUBLE_EQ(r.longestRace, 180);
  // With two races, 60 and 180, the median is the middle between them.
  EXPECT_DOUBLE_EQ(r.medianRaceLength, 120);
  EXPECT_DOUBLE_EQ(r.longestResultDelay, 3.5);

  // The JSON carries the same figures.
  auto doc = nlohmann::json::parse(FormatReportJson({r}, "run"));
  EXPECT_EQ(doc["tiers"][0]["tier"], "WOOD");
  EXPECT_EQ(doc["tiers"][0]["brains"][1]["racers"], 3);
  EXPECT_EQ(doc["tiers"][0]["chunks"][0]["deaths"], 6);
  EXPECT_EQ(doc["tiers"][0]["chunks"][0]["player_deaths"], 2);
  EXPECT_DOUBLE_EQ(doc["tiers"][0]["brains"][0]["won_share"], 0.5);
  EXPECT_NE(FormatReport({r}, "run").find("L0_stairs"), std::string::npos);
}
