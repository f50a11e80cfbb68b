#pragma once
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

/// Lets sprites whose sorting order lies in (backSortingOrder, frontSortingOrder] and whose maskInteraction is
/// VisibleInsideMask show only inside the mask's sprite. The mask's shape is the convex hull of the sprite's opaque
/// pixels (at most 32 corners; the ellipse inside the sprite's box when its pixels cannot be read), so concave
/// outlines are filled in. The mask itself is never drawn.
class SpriteMask : public Component {
 public:
  Sprite* sprite = nullptr;
  int frontSortingOrder = 0;
  int backSortingOrder = 0;

  /// True when a sprite of this sorting order is masked by this mask.
  bool Covers(int sortingOrder) const { return sortingOrder > backSortingOrder && sortingOrder <= frontSortingOrder; }
  /// The mask's world box; zero size without a sprite.
  Bounds bounds() const;
  /// The mask's outline on the canvas as `cam` sees it. Empty (count 0) without a sprite.
  void Outline(const Camera& cam, ClipPolygon& out) const;

  /// The active mask covering `sortingOrder` nearest to `worldPoint`, or null.
  static const SpriteMask* FindFor(int sortingOrder, Vec2 worldPoint);

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;
  ~SpriteMask() override;

 private:
  size_t slot_ = SIZE_MAX;
};

/// The outline of a sprite's opaque pixels as a convex polygon (at most `ClipPolygon::kMax` corners) in the sprite's
/// own 0..1 coordinates (x right, y down from the top left), cached per sprite. False when the pixels are unreadable.
bool SpriteOutline(const Sprite& sprite, ClipPolygon& out);

}  // namespace engine
