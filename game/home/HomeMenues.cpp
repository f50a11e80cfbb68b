/*
 * Holds the index of the page in view and slides the container to match it. Swipes, the back
 * button and outside callers all go through Focus, which clamps and writes menuIndex; the
 * subscription made in Start then does the moving. The back button events are derived from the
 * same property.
 */
#include "game/home/HomeMenues.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

YORLA_TYPE(HomeMenues, engine::Component, menues).Method("Focus", &HomeMenues::Focus);

int HomeMenues::SwipeStep(const std::vector<engine::Vec2>& samples) {
  // Samples at x 300, 280, 260, 245 and 230 give dx = -70, hence +1. A touch of fewer than five
  // frames gives 0, as does a move of exactly 50.
  if (static_cast<int>(samples.size()) < kSwipeFrames) return 0;
  const float dx = samples[kSwipeFrames - 1].x - samples[0].x;
  if (std::fabs(dx) <= kSwipeDistance) return 0;
  return dx > 0 ? -1 : 1;
}

void HomeMenues::Focus(int index) {
  // The floor of 0 keeps the clamp range valid when there are no pages.
  const int last = std::max(0, static_cast<int>(menues.size()) - 1);
  menuIndex.SetValue(std::clamp(index, 0, last));
}

void HomeMenues::Start() {
  // Skips the value delivered on subscribing, so loading the page causes no slide.
  menuIndex.AsObservable().Skip(1).Subscribe([this](const int& index) { SlideTo(index); }).AddTo(this);
}

void HomeMenues::SlideTo(int index) {
  if (index < 0 || index >= static_cast<int>(menues.size())) return;
  auto* container = GetComponent<engine::RectTransform>();
  engine::RectTransform* page = menues[index].get();
  engine::RectTransform* middle = menues.at(1).get();
  if (!container || !page || !middle) return;
  // Stops a running slide where it is, so the new one starts from there and two never pull at the
  // container together.
  slide_.Kill(false);
  // The container moves opposite to the page: one at x 800 is centred by moving the container to
  // -800. The height comes from page 1 for all pages.
  const engine::Vec2 target{-page->anchoredPosition().x, -middle->anchoredPosition().y};
  slide_ = engine::tween::AnchorPosTo(*container, target, kSlideSeconds).SetEase(engine::tween::Ease::OutQuart);
}

void HomeMenues::Update() {
  if (engine::Input::touchCount() > 0) {
    touch_.push_back(engine::Input::touchPosition(0));
    return;
  }
  if (touch_.empty()) return;
  const int step = SwipeStep(touch_);
  // Cleared before the step is applied, so the next touch starts with fresh samples.
  touch_.clear();
  if (step != 0) Focus(menuIndex.Value() + step);
}

std::function<void()> HomeMenues::backbuttonCallback() {
  engine::Ref<HomeMenues> self(this);
  return [self] {
    if (HomeMenues* m = self.get()) m->Focus(1);
  };
}

engine::rx::Observable<engine::rx::Unit> HomeMenues::ObsPushBackbuttonEvent() {
  // Pairs each index with the one before it: 1 to 2 pushes, 2 to 1 pops, and 2 to 0 does neither
  // because the home page is not involved.
  return menuIndex.AsObservable()
      .Pairwise()
      .Where([](const std::pair<int, int>& p) { return p.first == 1 && p.second != 1; })
      .AsUnit();
}

engine::rx::Observable<engine::rx::Unit> HomeMenues::ObsPopBackbuttonEvent() {
  return menuIndex.AsObservable()
      .Pairwise()
      .Where([](const std::pair<int, int>& p) { return p.first != 1 && p.second == 1; })
      .AsUnit();
}
