#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/tween/Tween.h"
#include "game/popups/IBackbuttonReceiver.h"

namespace engine {
class RectTransform;
}

/// The row of home pages on the node it sits on (their container): moves it so that the page in view is centred, on
/// a swipe, a dock button or the back button. Page 1, the middle one, is the home page proper.
class HomeMenues : public engine::Component, public IBackbuttonReceiver {
 public:
  /// Seconds of the slide to a page.
  static constexpr float kSlideSeconds = 0.25f;
  /// A touch decides by its first this many frames.
  static constexpr int kSwipeFrames = 5;
  /// Canvas units the first frames must cover to count as a swipe.
  static constexpr float kSwipeDistance = 50.f;

  /// The pages, side by side inside the container, in order. Scene setting; at least two.
  std::vector<engine::Ref<engine::RectTransform>> menues;
  /// The page in view; 1 at every load.
  engine::rx::ReactiveProperty<int> menuIndex{1};

  /// The page step a released touch asks for, from its samples (one per frame, screen x): -1 (the page on the left)
  /// when its first five frames moved right by more than 50, +1 when left by more, else 0.
  static int SwipeStep(const std::vector<engine::Vec2>& samples);

  /// Shows page `index`, clamped to the pages there are.
  void Focus(int index);

  std::function<void()> backbuttonCallback() override;
  engine::rx::Observable<engine::rx::Unit> ObsPushBackbuttonEvent() override;
  engine::rx::Observable<engine::rx::Unit> ObsPopBackbuttonEvent() override;

  void Reflect(engine::Reflector& r) override;
  /// Follows menuIndex with the slide.
  void Start() override;
  /// Samples the first touch; a release hands the samples to the swipe rule.
  void Update() override;

 private:
  void SlideTo(int index);
  std::vector<engine::Vec2> touch_;
  engine::tween::Tween slide_;
};
