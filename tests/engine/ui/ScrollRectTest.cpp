/*
 * Builds a masked viewport over a column of button rows, drags it with simulated touches and
 * checks where the content's top edge ends up. That edge, in canvas units with y down, is the one
 * measure of scrolling used here. Drags leave the touch down, so they can be chained, and a glide
 * begins only after a separate release.
 */
#include <gtest/gtest.h>

#include "UiTestKit.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

// A 400-unit viewport at y 100 over a list of rows 100 units apart.
class ScrollRectTest : public uitest::UiTest {
 protected:
  void Build(int rows) {
    Node* canvas = MakeCanvas("Canvas");
    Node* view = MakeRect(canvas, "View", {0, 100, 720, 400});
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    // The content's height follows from the row count, so Build(10) gives 1000 units. Rows are 90
    // tall, which leaves a 10-unit gap after each.
    content_ = MakeRect(view, "Content", {0, 0, 720, 100.f * rows})->GetComponent<RectTransform>();
    for (int i = 0; i < rows; ++i) MakeButton(&content_->node(), "Row" + std::to_string(i), {0, 100.f * i, 720, 90});
    scroll_ = view->AddComponent<ScrollRect>();
    scroll_->content = content_;
  }
  // Sends frames + 1 touches, from the start point to the end point inclusive, and does not lift.
  // frames must be above zero because it is the divisor.
  void Drag(Vec2 from, Vec2 to, int frames) {
    for (int i = 0; i <= frames; ++i) Press(from + (to - from) * (static_cast<float>(i) / frames));
  }
  float Top() { return content_->rect().y; }

  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
};

TEST_F(ScrollRectTest, DraggingMovesTheContentButNeverUncoversTheViewport) {
  Build(10);  // 1000 units of rows in a 400-unit view: the top may go from 100 up to -500
  Drag({360, 400}, {360, 200}, 10);
  EXPECT_NEAR(Top(), -100, 1e-3);
  // Without the limit, 500 units down from -100 would put the top at 400.
  Drag({360, 200}, {360, 700}, 10);  // past the top edge: held there
  EXPECT_NEAR(Top(), 100, 1e-3);
  Drag({360, 700}, {360, -2000}, 10);
  EXPECT_NEAR(Top(), -500, 1e-3);
  Release({360, -2000});
  EXPECT_EQ(clicks_["Row9"], 0) << "a drag clicks nothing";
}

TEST_F(ScrollRectTest, ReleasedContentGlidesSlowsAndStops) {
  Build(20);
  scroll_->decelerationRate = 0.1f;
  Drag({360, 450}, {360, 250}, 8);
  Release({360, 250});
  float released = Top();
  engine_->RunFrames(10);
  float glided = Top();
  EXPECT_LT(glided, released - 5);
  engine_->RunFrames(600);
  // The speed has to reach exactly zero rather than just become small, or the content would go on
  // creeping in the frames checked below.
  EXPECT_EQ(scroll_->velocity().y, 0.f);
  EXPECT_GE(Top(), -1600 - 1e-3);  // 2000 units of rows, 400 shown
  float stopped = Top();
  engine_->RunFrames(10);
  EXPECT_EQ(Top(), stopped);
}

TEST_F(ScrollRectTest, ShortContentStaysAtTheTopAndRowsStillClick) {
  Build(2);
  Drag({360, 150}, {360, 400}, 10);
  EXPECT_NEAR(Top(), 100, 1e-3);
  Release({360, 400});
  // Row1 covers y 200 to 290 because the content has not moved.
  Tap({360, 250});  // the second row
  EXPECT_EQ(clicks_["Row1"], 1);
  EXPECT_EQ(clicks_["Row0"], 0);
}

}  // namespace
