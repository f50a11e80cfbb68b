#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "game/race/MapGenerator.h"
#include "game/race/RaceFixture.h"
#include "game/race/RaceProgressBar.h"

namespace {

/// The race scene as shipped, opened bare: its countdown starts at once.
class ProgressBarTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    engine_->scenes().LoadScene("InGame");
    Frames(2);
    bar_ = engine::SceneManager::Instance().FindObjectOfType<RaceProgressBar>();
    ASSERT_NE(bar_, nullptr);
    ASSERT_TRUE(bar_->course && bar_->track);
    ASSERT_EQ(bar_->racers.size(), bar_->markers.size());
  }
  /// Holds a racer at height `y` (its own motion off) and lets the bar see it.
  void Put(size_t racer, float y) {
    Ball* b = bar_->racers.at(racer).get();
    b->SetEnabled(false);
    b->node().SetPosition({b->node().position().x, y, 0});
    Frames(1);
  }
  float MarkerHeight(size_t racer) const { return bar_->markers.at(racer)->anchoredPosition().y; }

  RaceProgressBar* bar_ = nullptr;
};

TEST_F(ProgressBarTest, EachRacerSitsAtItsShareOfTheCourseFromTheStartToTheEndLine) {
  const float h = bar_->track->size().y;
  const float start = bar_->racers[0]->node().position().y;
  const float end = bar_->course->endLine->position().y;
  ASSERT_GT(end, start);
  EXPECT_EQ(bar_->racers.size(), 10u) << "the player and nine rivals";
  for (size_t i = 0; i < bar_->markers.size(); ++i) EXPECT_TRUE(bar_->markers[i]->node().activeSelf()) << i;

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
  float below = -1;
  for (size_t i = 0; i < bar_->ticks.size(); ++i) {
    engine::RectTransform* tick = bar_->ticks[i].get();
    EXPECT_EQ(tick->node().activeSelf(), i < chunks) << "tick " << i;
    if (i >= chunks) continue;
    const float y = tick->anchoredPosition().y;
    EXPECT_GT(y, below) << "tick " << i << " above the one before";
    EXPECT_LT(y, h) << "tick " << i << " below the end line";
    EXPECT_NEAR(y, bar_->Progress(bar_->course->checkPoints[i]->position().y) * h, 0.01f);
    below = y;
  }

  engine::SceneManager::Instance().Destroy(&bar_->racers[5]->node());
  Frames(2);
  EXPECT_FALSE(bar_->markers[5]->node().activeSelf());
  EXPECT_TRUE(bar_->markers[4]->node().activeSelf());
}

}  // namespace
