#pragma once
#include <memory>

#include "engine/object/Asset.h"
#include "engine/object/Object.h"

class Ball;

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
