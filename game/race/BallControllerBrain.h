#pragma once
#include <memory>

#include "engine/object/Asset.h"
#include "engine/object/Object.h"

class Ball;
namespace engine {
class Reflector;
}

/// A closed range that a brain draws one of its values from when it starts: {"min": a, "max": b} in the asset.
/// min == max fixes the value; the draw is taken all the same, so a seed plays the same race whatever the range.
struct BrainRange {
  float min = 0, max = 0;

  /// A uniform real in [min, max] from the seeded random source.
  float Draw() const;
  void Reflect(engine::Reflector& r);
};

/// Where a ball's one input bit comes from. An asset; every ball works on its own copy (brains keep per-ball state).
class BallControllerBrain : public engine::Asset {
 public:
  /// Called once on the ball's copy, right after the copy is bound to the ball.
  virtual void OnStart() {}
  /// Input held this frame: true climbs, false brakes.
  virtual bool InputFlag() = 0;
  /// A fresh copy with this asset's settings.
  virtual std::unique_ptr<BallControllerBrain> Clone() const = 0;
  void SetBall(Ball* _ball);

  engine::Ref<Ball> ball;
};

/// Clone() for a brain type: copies every field.
template <class Derived>
class BrainWithClone : public BallControllerBrain {
 public:
  std::unique_ptr<BallControllerBrain> Clone() const override {
    auto c = std::make_unique<Derived>();
    c->CopyFrom(static_cast<const Derived&>(*this));
    return c;
  }
};
