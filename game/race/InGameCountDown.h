#pragma once
#include "engine/time/Routine.h"
#include "game/core/StateBehaviour.h"

namespace engine {
class Text;
class ParticleSystem;
}  // namespace engine
class AudioSetter;
class InGameManager;

/// The race's countdown state: collects the racers, shows 3, 2, 1 a second apart, then starts every ball.
class InGameCountDown : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override { StartCountdown(); }
  void StartCountdown();

  engine::Ref<InGameManager> inGameManager;
  engine::Ref<engine::Text> countDownText;
  engine::Ref<engine::ParticleSystem> startFX;
  engine::Ref<AudioSetter> countDownSFX, startSFX;

 private:
  engine::Routine Countdown();
  engine::RoutineHandle running_;
};
