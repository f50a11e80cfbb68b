#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "game/core/StateBehaviour.h"

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine
class StartBooster;

/// The race screen's booster gauge: fills from full to empty during the 1.5 s start booster.
class BoosterUI : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  engine::Ref<engine::Image> emptyGauge;
  std::vector<engine::Ref<engine::Image>> filledGauge;
  engine::Ref<engine::ParticleSystem> feverFire, feverFocus;
  engine::Ref<StartBooster> boosterBehaviour;
  engine::Vec2 focusScale{1, 1};
  engine::Ref<engine::Node> firstCapsule, lastCapsule;
};
