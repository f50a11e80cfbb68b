/*
 * Checks that the UI tween shortcuts run from an element's current value to the requested end, and
 * that they stop when the element is destroyed. A table pairs each shortcut with a function that
 * reads the animated value back, and one parameterized test runs on each row. The fixture supplies
 * a canvas with an icon, a label and a canvas group, and the start values in the table depend on
 * that layout.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestKit.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

using namespace engine;

namespace {

class UiTweens : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas_ = MakeCanvas("Canvas");
    // The table's start values come from this rectangle: x 100, y 100 and width 200.
    image_ = MakeImage(canvas_, "Icon", {100, 100, 200, 100});
    text_ = MakeRect(canvas_, "Label", {0, 0, 100, 40})->AddComponent<Text>();
    group_ = canvas_->AddComponent<CanvasGroup>();
  }
  Node* canvas_ = nullptr;
  Image* image_ = nullptr;
  Text* text_ = nullptr;
  CanvasGroup* group_ = nullptr;
};

// One row of the table: `start` launches a one-second tween, and `read` samples the value that
// should go from `from` to `to`.
struct Shortcut {
  const char* name;
  std::function<tween::Tween(UiTweens&)> start;
  std::function<float(UiTweens&)> read;
  float from, to;
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of its raw
// bytes.
void PrintTo(const Shortcut& s, std::ostream* os) { *os << s.name; }

class UiTweenShortcut : public UiTweens, public ::testing::WithParamInterface<Shortcut> {
 public:
  // The accessors are public because the table's lambdas stand outside the class and cannot reach
  // the protected fields.
  Image* image() { return image_; }
  Text* text() { return text_; }
  CanvasGroup* group() { return group_; }
  RectTransform* rect() { return image_->GetComponent<RectTransform>(); }
};

// The lambdas receive the base fixture. The downcast holds because the parameterized test, which
// passes itself, is their only caller.
#define T(x) static_cast<UiTweenShortcut&>(x)
// Local y grows upwards and rect y downwards, so moving local y down by 100 takes rect y from 100
// to 200. Scaling by 3 shows up as a width of 600, since the rect includes the scale.
const Shortcut kShortcuts[] = {
    {"ScaleTo", [](UiTweens& t) { return tween::ScaleTo(T(t).image()->node(), 3, 1); },
     [](UiTweens& t) { return T(t).rect()->rect().w; }, 200, 600},
    {"LocalMoveYTo",
     [](UiTweens& t) { return tween::LocalMoveYTo(T(t).image()->node(), T(t).rect()->localPosition().y - 100, 1); },
     [](UiTweens& t) { return T(t).rect()->rect().y; }, 100, 200},
    {"MoveYTo", [](UiTweens& t) { return tween::MoveYTo(T(t).image()->node(), 3000, 1); },
     [](UiTweens& t) { return T(t).image()->node().position().y; }, 1180, 3000},
    {"AnchorPosTo",
     [](UiTweens& t) {
       // Keeping y at -100 leaves the height alone, so just x moves, from 100 to 300.
       return tween::AnchorPosTo(*T(t).rect(), {300, -100}, 1);
     },
     [](UiTweens& t) { return T(t).rect()->rect().x; }, 100, 300},
    {"WidthTo", [](UiTweens& t) { return tween::WidthTo(*T(t).rect(), 400, 1); },
     [](UiTweens& t) { return T(t).rect()->rect().w; }, 200, 400},
    {"FadeToOnAnImage", [](UiTweens& t) { return tween::FadeTo(*T(t).image(), 0, 1); },
     [](UiTweens& t) { return T(t).image()->color.a; }, 1, 0},
    {"ColorToOnAText",
     [](UiTweens& t) {
       return tween::ColorTo(*T(t).text(), {1, 1, 1, 0}, 1);
     },
     [](UiTweens& t) { return T(t).text()->color.a; }, 1, 0},
    {"FillTo", [](UiTweens& t) { return tween::FillTo(*T(t).image(), 0.2f, 1); },
     [](UiTweens& t) { return T(t).image()->fillAmount; }, 1, 0.2f},
    {"FadeToOnACanvasGroup", [](UiTweens& t) { return tween::FadeTo(*T(t).group(), 0.5f, 1); },
     [](UiTweens& t) { return T(t).group()->alpha; }, 1, 0.5f},
};
#undef T

TEST_P(UiTweenShortcut, MovesFromTheCurrentValueToTheEnd) {
  const Shortcut& s = GetParam();
  EXPECT_NEAR(s.read(*this), s.from, 1e-3);
  // Linear easing puts the value exactly midway at half time; another curve would fail the middle
  // check.
  s.start(*this).SetEase(tween::Ease::Linear);
  // 30 frames are half of the one-second tween, so ScaleTo should read (200 + 600) / 2 = 400 here.
  engine_->RunFrames(30);
  EXPECT_NEAR(s.read(*this), (s.from + s.to) / 2, 1e-2);
  engine_->RunFrames(30);
  EXPECT_NEAR(s.read(*this), s.to, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(UiTweens, UiTweenShortcut, ::testing::ValuesIn(kShortcuts),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(UiTweens, ATweenOnADestroyedElementEndsSilently) {
  tween::Tween fade = tween::FadeTo(*image_, 0, 1);
  tween::Tween grow = tween::ScaleTo(image_->node(), 2, 1);
  // Ten frames in, both one-second tweens are still running when their target goes. The 60 frames
  // after that outlast what was left of them.
  engine_->RunFrames(10);
  // `image_` must not be used from here on; the checks below go through the tween handles.
  engine_->scenes().Destroy(&image_->node());
  engine_->RunFrames(60);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(grow.IsActive());
  // Inactive but not complete: the tween was dropped with its target and did not reach its end
  // value.
  EXPECT_FALSE(fade.IsComplete());
  EXPECT_EQ(tween::TweenManager::Instance().ActiveCount(), 0u);
}

}  // namespace
