#pragma once
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Image;
class ParticleSystem;
class RectTransform;
}  // namespace engine

/// An icon that bursts out where something was gained, flies on a curve into its counter and makes the counter
/// pulse. Reused: every play starts from scratch.
class AcquireItemAnimation : public engine::Component {
 public:
  /// Seconds of the stages.
  static constexpr float kPopupSeconds = 0.3f;
  static constexpr float kFlightSeconds = 0.75f;
  static constexpr float kShrinkSeconds = 0.9f;
  static constexpr float kPulseSeconds = 0.3f;
  /// How far the middle of the flight leaves the straight line, as a fraction of its length, either side.
  static constexpr float kBend = 0.3f;
  static constexpr int kParticles = 200;

  /// The counter to fly into; set for each play.
  engine::Ref<engine::RectTransform> destination;
  engine::Ref<engine::RectTransform> myRectTransform;
  /// Shown only while the effect plays.
  engine::Ref<engine::Image> myImage;
  /// The scale the icon bursts out to.
  float scaleLargeState = 3;
  /// May be unset.
  engine::Ref<engine::ParticleSystem> particle;

  /// Builds and starts the effect from world position `source`; completes after the counter's pulse.
  engine::tween::Sequence PlayFrom(engine::Vec3 source);
  /// The stages, in order.
  engine::tween::Tween Popup(engine::Vec3 source);
  engine::tween::Tween MoveToDestination(engine::Vec3 from);
  engine::tween::Tween PopDestination();
  void Disappear();

  /// The middle point of a flight from `from` to `to`: the midpoint shifted along the perpendicular by `bend` times
  /// the distance (z halfway).
  static engine::Vec3 MiddlePoint(engine::Vec3 from, engine::Vec3 to, float bend);

  void Reflect(engine::Reflector& r) override;
  /// The emitter waits for the first play.
  void Start() override;
};
