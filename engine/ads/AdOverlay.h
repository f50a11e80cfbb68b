#pragma once
#include "engine/object/Component.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace engine::ads {

/// The parts of an ad's overlay the desktop stand-ins drive (on the root of each overlay prefab). Every part may be
/// unset; the stand-in shows and hides the buttons and the countdown itself.
class AdOverlay : public Component {
 public:
  /// Names the ad unit or placement shown.
  Ref<Text> caption;
  /// Whole seconds left of a video.
  Ref<Text> countdown;
  /// The node shown while a video counts down (the countdown and its label).
  Ref<Node> countdownGroup;
  /// Fills from 0 to 1 while a video plays.
  Ref<Image> progress;
  /// Shown once the video has played to its end.
  Ref<Node> rewardNotice;
  Ref<Button> skipButton;
  Ref<Button> closeButton;
  /// A banner's strip: the stand-in gives it the banner's height and puts it at the bottom or the top.
  Ref<RectTransform> strip;

  void Reflect(Reflector& r) override;
};

}  // namespace engine::ads
