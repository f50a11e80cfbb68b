#pragma once
#include "engine/rx/ReactiveProperty.h"
#include "game/core/StateBehaviour.h"

/// The ball's booster state: a fever-like start for the first 1.5 seconds.
class StartBooster : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  float boosterLength = 1.5f;
  float timer = 0;
  engine::rx::ReactiveProperty<bool> startBoosterOn{false};
};

class BallItem;

/// On the ball's decision state: transition 1 into the booster when the ball starts with it, else transition 0.
class StartBoosterDecision : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void MakeDecision();

  engine::Ref<BallItem> item;
};
