#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
}
class Popup;

/// The popups of one screen (every Popup below this node, hidden ones included) and the dimming behind them: the
/// blocker fades to half-transparent black and catches touches while a popup opens or shows, and fades out when
/// one closes. There is no count of open popups: any popup of the group that closes fades the dimming out. When the
/// blocker carries a button, a tap on it closes every popup of the group that is showing.
class PopupGroup : public engine::Component {
 public:
  /// Seconds of a blocker fade; the blocker's alpha while it blocks.
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kBlockedAlpha = 0.5f;

  /// The image laid over the screen behind the popups; may be unset. Scene setting.
  engine::Ref<engine::Image> raycastBlocker;
  /// The blocker's colour animation that runs now, if any.
  engine::tween::Tween blockerTween;

  /// Catches touches and fades the blocker to black at alpha 0.5 over 0.3 s, after finishing a running fade.
  void BlockRaycast();
  /// Fades the blocker to black at alpha 0 over 0.3 s, after finishing a running fade; then lets touches through.
  void UnblockRaycast();
  /// Calls Close on every popup of the group that is showing.
  void CloseAll();

  void Reflect(engine::Reflector& r) override;
  /// Clears the blocker, initializes every popup and follows their showing states.
  void Start() override;

 private:
  std::vector<engine::Ref<Popup>> popups_;
};
