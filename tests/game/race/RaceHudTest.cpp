/*
 * Tests the race's progress bar and its one-time hints on the shipped scene and prefab.
 * ProgressBarTest holds racers at chosen heights and compares their markers with their share of
 * the way from the start to the end line. RaceHintsTest puts the hints on a small two-state
 * machine, where RunCountdown plays one countdown and reports what showed. The hints already seen
 * live in the platform's preferences, so that fixture resets the platform before and after each
 * test, while races within one test build on each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Loader.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SimpleTransition.h"
#include "game/race/MapGenerator.h"
#include "game/race/RaceFixture.h"
#include "game/race/RaceHints.h"
#include "game/race/RaceProgressBar.h"

using engine::Platform;

namespace {

/// The race scene as shipped, opened bare: its countdown starts at once.
class ProgressBarTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    // The map is a look: it moves its markers only while something draws the frames.
    drawn_ = engine_->AddHook(engine::Engine::Phase::Render, [] {});
    engine_->scenes().LoadScene("InGame");
    Frames(2);
    bar_ = engine::SceneManager::Instance().FindObjectOfType<RaceProgressBar>();
    ASSERT_NE(bar_, nullptr);
    ASSERT_TRUE(bar_->course && bar_->track);
    // racers[i] and markers[i] belong together; the tests use one index for both.
    ASSERT_EQ(bar_->racers.size(), bar_->markers.size());
  }
  /// Holds a racer at height `y` (its own motion off) and lets the bar see it.
  void Put(size_t racer, float y) {
    Ball* b = bar_->racers.at(racer).get();
    b->SetEnabled(false);
    b->node().SetPosition({b->node().position().x, y, 0});
    // The marker follows the height only when a frame runs, so MarkerHeight is out of date until
    // then.
    Frames(1);
  }
  float MarkerHeight(size_t racer) const { return bar_->markers.at(racer)->anchoredPosition().y; }

  RaceProgressBar* bar_ = nullptr;
  // Handle of the empty render hook, kept so that a test can remove it and stop the drawing.
  int drawn_ = 0;
};

TEST_F(ProgressBarTest, EachRacerSitsAtItsShareOfTheCourseFromTheStartToTheEndLine) {
  const float h = bar_->track->size().y;
  const float start = bar_->racers[0]->node().position().y;
  const float end = bar_->course->endLine->position().y;
  ASSERT_GT(end, start);
  EXPECT_EQ(bar_->racers.size(), 10u) << "the player and nine rivals";
  for (size_t i = 0; i < bar_->markers.size(); ++i) EXPECT_TRUE(bar_->markers[i]->node().activeSelf()) << i;

  // The share is (y - start) / (end - start) held between 0 and 1: halfway gives 0.5, five below
  // the start still 0, thirty past the end still 1.
  struct Case {
    float y, share;
  } cases[] = {{start, 0}, {start - 5, 0}, {(start + end) / 2, 0.5f}, {end, 1}, {end + 30, 1}};
  for (const Case& c : cases) {
    Put(0, c.y);
    Put(3, c.y);
    EXPECT_NEAR(MarkerHeight(0), c.share * h, 0.01f) << "player at " << c.y;
    EXPECT_NEAR(MarkerHeight(3), c.share * h, 0.01f) << "rival at " << c.y;
  }
  // One racer's move leaves the others where they were.
  Put(0, end);
  Put(3, start);
  EXPECT_NEAR(MarkerHeight(0), h, 0.01f);
  EXPECT_NEAR(MarkerHeight(3), 0, 0.01f);
}

TEST_F(ProgressBarTest, TicksMarkTheCoursesCheckpointsAndARacerThatLeavesTakesItsMarkerAlong) {
  const size_t chunks = bar_->course->chunkNames.size();
  ASSERT_GT(chunks, 0u);
  ASSERT_GT(bar_->ticks.size(), chunks) << "a tick for every checkpoint of the longest course";
  const float h = bar_->track->size().y;
  // Below the track, so that a first tick at height 0 would also count as higher.
  float below = -1;
  for (size_t i = 0; i < bar_->ticks.size(); ++i) {
    engine::RectTransform* tick = bar_->ticks[i].get();
    EXPECT_EQ(tick->node().activeSelf(), i < chunks) << "tick " << i;
    // Spare ticks only have to be hidden; their position does not matter.
    if (i >= chunks) continue;
    const float y = tick->anchoredPosition().y;
    EXPECT_GT(y, below) << "tick " << i << " above the one before";
    EXPECT_LT(y, h) << "tick " << i << " below the end line";
    EXPECT_NEAR(y, bar_->Progress(bar_->course->checkPoints[i]->position().y) * h, 0.01f);
    below = y;
  }

  // The marker is hidden but keeps its place in the list, so the other indices still match their
  // racers.
  engine::SceneManager::Instance().Destroy(&bar_->racers[5]->node());
  Frames(2);
  EXPECT_FALSE(bar_->markers[5]->node().activeSelf());
  EXPECT_TRUE(bar_->markers[4]->node().activeSelf());
}

TEST_F(ProgressBarTest, TheMarkersStandStillWhileNothingDrawsAndCatchUpOnceSomethingDoes) {
  const float h = bar_->track->size().y;
  const float end = bar_->course->endLine->position().y;
  engine_->RemoveHook(drawn_);
  Put(0, end);
  // The marker still stands at the start, although the racer is already at the end line.
  EXPECT_NEAR(MarkerHeight(0), 0, 0.01f) << "a trainer's trial or a benchmark's race draws nothing";
  drawn_ = engine_->AddHook(engine::Engine::Phase::Render, [] {});
  Frames(1);
  EXPECT_NEAR(MarkerHeight(0), h, 0.01f);
}

/// The shipped hints on a countdown state of their own, with the player's items on a node of their own.
class RaceHintsTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    Platform::Reset();
    auto* root = scene_->CreateRoot("Machine");
    root->SetActive(false);
    fsm_ = root->AddComponent<FiniteStateMachine>();
    for (const char* name : {"CountDown", "Racing"}) {
      auto* s = root->CreateChild(name)->AddComponent<State>();
      s->stateName = name;
      s->connectedFSM.Reset(fsm_);
      fsm_->stateList.emplace_back(s);
    }
    // The names were added in this order, so index 0 is the countdown and index 1 the race.
    countdown_ = fsm_->stateList[0].get();
    auto* to = countdown_->node().CreateChild("To")->AddComponent<SimpleTransition>();
    to->targetState = fsm_->stateList[1];
    countdown_->transitions.emplace_back(to);
    root->SetActive(true);
    item_ = scene_->CreateRoot("Player")->AddComponent<BallItem>();
    hints_ = engine::Instantiate(engine::Loader::GetPrefab("race/race_hints"))->GetComponent<RaceHints>();
    ASSERT_NE(hints_, nullptr);
    hints_->connectedFSM.Reset(fsm_);
    hints_->connectedState.Reset(countdown_);
    hints_->playerItem.Reset(item_);
    hints_->SetEnabled(false);  // bind again now that the links are set
    hints_->SetEnabled(true);
    Frames(1);
  }
  void TearDown() override {
    Platform::Reset();
    RaceTest::TearDown();
  }
  /// One countdown and its start; which hints showed during it.
  std::string RunCountdown() {
    // Enters the countdown afresh on each call, so one test can play several races in a row.
    fsm_->Initialize();
    Frames(1);
    std::string shown;
    if (hints_->group->node().activeInHierarchy()) {
      if (hints_->feverHint->activeInHierarchy()) shown += "fever ";
      if (hints_->shieldHint->activeInHierarchy()) shown += "shield ";
      if (hints_->boosterHint->activeInHierarchy()) shown += "booster ";
    }
    // Leaves for the race without waiting for the hints to go; the caller runs the frames in which
    // they stay and fade.
    countdown_->MakeTransition(0);
    return shown;
  }

  FiniteStateMachine* fsm_ = nullptr;
  State* countdown_ = nullptr;
  BallItem* item_ = nullptr;
  RaceHints* hints_ = nullptr;
};

TEST_F(RaceHintsTest, EachHintShowsInTheFirstRaceItConcernsAndNeverAgain) {
  // `stored` adds up the hints seen so far, with fever as 1, shield as 2 and booster as 4: the
  // first shield race turns 1 into 3, and the first with a booster turns 3 into 7.
  struct Race {
    bool shield, booster;
    std::string shown;
    int stored;
  } races[] = {
      {false, false, "fever ", 1}, {false, false, "", 1},  // a second plain race: nothing
      {true, false, "shield ", 3}, {true, true, "booster ", 7}, {true, true, "", 7},
  };
  EXPECT_FALSE(hints_->group->node().activeSelf()) << "no hint before a countdown";
  for (const Race& r : races) {
    // SetItem takes the booster first, the reverse of the order in Race.
    item_->SetItem(r.booster, r.shield);
    EXPECT_EQ(RunCountdown(), r.shown) << "shield " << r.shield << ", booster " << r.booster;
    EXPECT_EQ(Platform::Prefs().GetInt(RaceHints::kSeenKey), r.stored);
    // Five seconds, enough for the hints to fade before the next countdown.
    Frames(300);
    EXPECT_FALSE(hints_->group->node().activeSelf());
  }
}

TEST_F(RaceHintsTest, HintsStayIntoTheRaceThenFadeAway) {
  item_->SetItem(true, true);
  EXPECT_EQ(RunCountdown(), "fever shield booster ");
  auto* group = hints_->group.get();
  // One frame short of the full showing time, so the fade must not have begun.
  Frames(static_cast<int>(hints_->showSeconds * 60) - 1);
  EXPECT_TRUE(group->node().activeSelf());
  EXPECT_FLOAT_EQ(group->alpha, 1);
  // fadeSeconds * 30 frames is half the fade at 60 frames a second, so alpha should be near 0.5;
  // the bounds leave room for a few frames either way.
  Frames(static_cast<int>(hints_->fadeSeconds * 30));
  EXPECT_GT(group->alpha, 0.2f);
  EXPECT_LT(group->alpha, 0.8f);
  // The other half of the fade, with two frames to spare.
  Frames(static_cast<int>(hints_->fadeSeconds * 30) + 2);
  EXPECT_FALSE(group->node().activeSelf());
}

TEST_F(RaceHintsTest, AStoredValueThatIsNoSetOfHintsCountsAsNoneSeen) {
  // Valid sets run from 0 to 7, so these are one below, one above and one far above.
  for (int stored : {-1, 8, 1 << 20}) {
    Platform::Prefs().SetInt(RaceHints::kSeenKey, stored);
    EXPECT_EQ(RaceHints::Seen(), 0) << stored;
    EXPECT_TRUE(log_.Contains("RaceHints :: the stored raceHintsSeen " + std::to_string(stored) +
                              " is no set of hints; every hint counts as not seen"));
  }
  // Text under the same key counts as none seen too, and the next countdown replaces it with a
  // proper number.
  Platform::Prefs().SetString(RaceHints::kSeenKey, "fever");
  EXPECT_EQ(RunCountdown(), "fever ");
  EXPECT_EQ(Platform::Prefs().GetInt(RaceHints::kSeenKey), 1);
}

}  // namespace
