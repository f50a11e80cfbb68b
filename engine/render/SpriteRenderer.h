#pragma once
#include <array>

#include "engine/math/Math.h"
#include "engine/object/Serializer.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldDrawable.h"

namespace engine {

class Sprite;

/// Whether a sprite shows only inside the sprite masks that cover its sorting order.
enum class SpriteMaskInteraction { None, VisibleInsideMask };
template <>
struct EnumNames<SpriteMaskInteraction> {
  static constexpr std::array<const char*, 2> names{"None", "VisibleInsideMask"};
};

/// Draws a sprite at its node: world position, rotation and lossy scale × the sprite's world size, placed by the
/// sprite's pivot. Tinted by `color` (alpha included).
class SpriteRenderer : public WorldDrawable {
 public:
  Sprite* sprite = nullptr;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

  /// The axis-aligned world box of the sprite as drawn; a zero-size box at the node without a sprite.
  Bounds bounds() const;
  /// True when it is active and enabled, has a sprite and its bounds intersect the main camera's view now
  /// (computed from the camera, so it holds headless too, where nothing is drawn).
  bool isVisible() const;

  /// Alpha multiplier driven by an Animator's "flash" (1 when nothing animates it); kept apart from `color` so code
  /// that sets the colour and the animation do not fight.
  float animatedAlpha() const { return animatedAlpha_; }
  void SetAnimatedAlpha(float a) { animatedAlpha_ = a; }

  void Reflect(Reflector& r) override;
  void Draw(Renderer& r, const Camera& cam) override;

 private:
  float animatedAlpha_ = 1.f;
};

}  // namespace engine
