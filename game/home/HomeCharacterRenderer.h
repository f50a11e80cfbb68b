#pragma once
#include <array>

#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace engine {
class Animator;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine
class CharacterSpriteSet;

/// A decorative character wandering about the home page: dressed from a sprite set, it glides towards random points
/// near its start, each time at a new speed. Characters made later are drawn over earlier ones.
class HomeCharacterRenderer : public engine::Component {
 public:
  /// Characters dressed since the program started; each takes the next band of three drawing orders.
  static int drawOrder;

  CharacterSpriteSet* spriteSet = nullptr;
  /// Body, left arm, right arm, left leg, right leg, in that order. Scene setting.
  std::array<engine::Ref<engine::SpriteRenderer>, 5> spriteRenderers;
  engine::Ref<engine::ParticleSystem> normalBubble;
  /// Boolean parameter "Normal". Scene setting; may be unset.
  engine::Ref<engine::Animator> animator;
  /// Targets lie within this distance on each axis of the parent's origin.
  float localPosRange = 4;
  float speed = 1;
  engine::Vec2 velocity{};
  engine::Vec2 targetLocalPos{};

  void ApplySpriteSet(const CharacterSpriteSet* set);
  /// A new random target and a new speed from 1 to 3.
  void PickTarget();

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
};
