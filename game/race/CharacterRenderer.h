#pragma once
#include <array>

#include "engine/object/Component.h"

namespace engine {
class Animator;
class ParticleSystem;
class SpriteMask;
class SpriteRenderer;
class TrailRenderer;
}  // namespace engine
class Ball;
class CharacterSpriteSet;
class FiniteStateMachine;

/// A ball's character: five sprite parts inside the bubble, the bubble effect, the fever trail and an animator, all
/// following the ball's state machine and its input. Opponents (a parent tagged "AIBall") are drawn faded, each in
/// its own band of sorting orders so that overlapping opponents never interleave. Sits on a child of the ball.
class CharacterRenderer : public engine::Component {
 public:
  /// Opponents dressed since the program started; never reset, so a later race continues the bands.
  static int drawOrder;

  /// The ball's state machine. Scene setting.
  engine::Ref<FiniteStateMachine> connectedFSM;
  /// Body, left arm, right arm, left leg, right leg, in that order. Scene setting.
  std::array<engine::Ref<engine::SpriteRenderer>, 5> spriteRenderers;
  /// Clips the bubble's contents to the body (opponents). Scene setting.
  engine::Ref<engine::SpriteMask> spriteMask;
  /// Boolean parameters "Normal", "Fever" and "Clear". Scene setting.
  engine::Ref<engine::Animator> animator;
  /// The bubbles around the character, in its colour. Scene setting.
  engine::Ref<engine::ParticleSystem> normalBubble;
  /// The burst when the ball starts pressing: the first effect under normalBubble's first child (found at start).
  engine::Ref<engine::ParticleSystem> subBubble;
  engine::Ref<Ball> ball;
  /// Shown in fever only; the first trail among the renderer's children (found at start).
  engine::Ref<engine::TrailRenderer> trailRenderer;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: finds the burst and the trail, then follows the machine's states and every parent controller's
  /// input for the renderer's whole life.
  void Start() override;

  /// Dresses the ball in `_spriteSet`: the parts (each placed at the joint its picture was drawn for), the bubbles'
  /// colour, and for an opponent the faded look and the next band of sorting orders. May be called before Start.
  void ApplySpriteSet(const CharacterSpriteSet* _spriteSet);

 private:
  void FindEffects();
  void FollowState(const std::string& state);
  void SetTrailShown(bool shown);
};
