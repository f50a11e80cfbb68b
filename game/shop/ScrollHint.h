#pragma once
#include "engine/object/Component.h"

namespace engine {
class ScrollRect;
}

/// A sign at the bottom of a scroll view that more lies below: shown while the content reaches past the viewport's
/// bottom edge, hidden once the player has scrolled to the end (or when everything fits).
class ScrollHint : public engine::Component {
 public:
  /// How far the content must reach below the viewport for the sign to show, in canvas units.
  static constexpr float kMargin = 8.f;

  /// Scene settings: the scroll view watched and the sign it shows or hides.
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::Node> hint;

  /// True when `scroll`'s content reaches more than kMargin below its viewport.
  static bool MoreBelow(const engine::ScrollRect& scroll);

  void Reflect(engine::Reflector& r) override;
  /// Follows the content after the scroll view moved it this frame.
  void LateUpdate() override;
};
