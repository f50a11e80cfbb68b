#include <gtest/gtest.h>

#include <vector>

#include "app/GameRunner.h"
#include "app/ReplayCommand.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/FixedStepLoop.h"
#include "engine/math/Random.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "game/race/RaceTape.h"

namespace {

/// A person's finger: presses and releases of uneven lengths at odd moments, from the loading screen on.
std::vector<std::pair<double, bool>> Finger() {
  std::vector<std::pair<double, bool>> out;
  unsigned x = 777;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16 & 0x7fff; };
  for (double t = 4.0171; t < 200;) {
    out.emplace_back(t, true);
    t += 0.3 + next() % 1700 / 1000.0 + 0.00041;
    out.emplace_back(t, false);
    t += 0.15 + next() % 800 / 1000.0 + 0.00013;
  }
  return out;
}

struct Played {
  RaceRecording record;
  int place = -1;
  std::vector<std::string> order;
};

/// A race of the game as the window plays it: the set-up through the game machine and the loading screen, frames of
/// real time at `hz` cut into fixed steps, each touch on the step it happened in.
Played PlayInTheWindowLoop(double hz, unsigned seed, YorlaAPI::UserTier standing, bool booster, bool shield) {
  engine::Input::Reset();
  engine::Random::Seed(seed);
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  PrepareLocalRace(standing, booster, shield);
  StartDirectRace(eng);
  engine::FixedStepLoop loop(eng);
  loop.Resume(0);
  const auto finger = Finger();
  size_t next = 0;
  RaceTape& tape = RaceTape::Here();
  for (long f = 1; tape.finished() == 0 && f < 400 * static_cast<long>(hz); ++f) {
    const double now = f / hz;
    for (; next < finger.size() && finger[next].first <= now; ++next)
      loop.Touch(finger[next].first, finger[next].second, {360, 640});
    loop.Advance(now);
  }
  Played p;
  if (tape.last()) p.record = *tape.last();
  p.place = tape.lastPlace();
  p.order = tape.lastOrder();
  engine::Input::Reset();
  return p;
}

}  // namespace

TEST(Replay, ARaceRecordedInTheWindowLoopReplaysHeadlessToTheSameFinish) {
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  struct Case {
    double hz;
    unsigned seed;
    YorlaAPI::UserTier standing;
    bool booster, shield;
  };
  for (const Case& c :
       {Case{144, 3, {0, 0}, false, false}, Case{30, 11, {20, 0}, true, true}, Case{60, 5, {45, 1800}, false, true}}) {
    SCOPED_TRACE(std::to_string(c.hz) + " Hz, seed " + std::to_string(c.seed));
    const Played played = PlayInTheWindowLoop(c.hz, c.seed, c.standing, c.booster, c.shield);
    ASSERT_FALSE(played.order.empty()) << "the race did not finish";
    EXPECT_GT(played.record.toggles.size(), 10u) << "the finger was recorded";
    EXPECT_EQ(played.record.tier, c.standing.tier);
    EXPECT_EQ(played.record.shield, c.shield);
    // Through its text, as it is kept and uploaded.
    const auto parsed = RaceRecording::Parse(played.record.ToText());
    ASSERT_TRUE(parsed);
    const ReplayOutcome replay = ReplayHeadless(*parsed);
    ASSERT_TRUE(replay.finished);
    EXPECT_EQ(replay.place, played.place);
    EXPECT_EQ(replay.order, played.order);
  }
  engine::Log::SetStderr(true);
}

TEST(Replay, AnotherSeedOrOtherFramesPlayAnotherRace) {
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  const Played played = PlayInTheWindowLoop(60, 9, {0, 0}, false, false);
  ASSERT_FALSE(played.order.empty());
  RaceRecording seed = played.record;
  seed.seed ^= 0x5a5a5a5a;
  RaceRecording idle = played.record;
  idle.toggles.clear();  // the finger never down: the player's ball never leaves the start
  const ReplayOutcome otherSeed = ReplayHeadless(seed), otherFrames = ReplayHeadless(idle);
  ASSERT_TRUE(otherSeed.finished && otherFrames.finished);
  EXPECT_NE(otherSeed.order, played.order);
  EXPECT_EQ(otherFrames.place, static_cast<int>(otherFrames.order.size()) - 1);
  engine::Log::SetStderr(true);
}

TEST(Replay, AVerdictGivesThePlaceOfTheWholeRace) {
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  // Fingers that win, lose and land in between: short taps, a finger held down the whole race, a person's uneven
  // presses.
  auto taps = [](int gap) {
    std::vector<std::int32_t> t;
    for (int f = 0; f < 60 * 100; f += gap) t.push_back(f);
    return t;
  };
  auto person = [](unsigned x) {
    std::vector<std::int32_t> t;
    auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (int f = 0; f < 60 * 120;) {
      t.push_back(f);
      f += 24 + static_cast<int>(next() % 90);
      t.push_back(f);
      f += 12 + static_cast<int>(next() % 40);
    }
    return t;
  };
  struct Case {
    std::uint32_t seed;
    std::int32_t tier, rating;
    bool booster, shield;
    std::vector<std::int32_t> toggles;
  };
  const Case cases[] = {
      {5, 0, 0, false, false, taps(30)},  {6, 9, 0, true, false, taps(40)},   {7, 45, 1800, false, true, taps(30)},
      {5, 0, 0, false, false, {0}},       {8, 20, 0, false, false, {0}},      {9, 45, 1500, true, true, {0}},
      {1, 0, 0, false, false, person(1)}, {2, 20, 0, false, true, person(2)}, {3, 45, 1500, false, false, person(3)},
      {4, 9, 0, true, false, person(4)},  {10, 30, 0, false, false, {}},      {11, 12, 0, false, false, taps(90)},
  };
  bool first = false, last = false;
  // The outcomes follow the balance, so a won race is looked for rather than assumed: the first seed a finger held
  // down wins at WOOD joins the table.
  std::vector<Case> table(std::begin(cases), std::end(cases));
  for (std::uint32_t seed = 1; seed < 60; ++seed) {
    RaceRecording r;
    r.seed = seed;
    r.toggles = {0};
    if (ReplayHeadless(r).place == 0) {
      table.push_back({seed, 0, 0, false, false, {0}});
      break;
    }
  }
  for (const Case& c : table) {
    RaceRecording r;
    r.seed = c.seed;
    r.tier = c.tier;
    r.rating = c.rating;
    r.booster = c.booster;
    r.shield = c.shield;
    r.toggles = c.toggles;
    SCOPED_TRACE(r.ToText().substr(0, 60));
    const ReplayOutcome whole = ReplayHeadless(r), verdict = ReplayHeadless(r, ReplayFor::Verdict);
    ASSERT_TRUE(whole.finished && verdict.finished);
    EXPECT_EQ(verdict.place, whole.place);
    first |= whole.place == 0;
    last |= whole.place == static_cast<int>(whole.order.size()) - 1;
  }
  // The table reaches both ways the order freezes: the player over the line, and every racer but the player.
  EXPECT_TRUE(first && last);
  engine::Log::SetStderr(true);
}
