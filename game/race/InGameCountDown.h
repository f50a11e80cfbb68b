#pragma once
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/StateBehaviour.h"

namespace engine {
class Text;
class ParticleSystem;
}  // namespace engine
class AudioSetter;
class InGameManager;

/// The race's countdown state: collects the racers, shows 3, 2, 1 a second apart, then starts every ball while
/// "GO!" (goText) pops up and fades away.
class InGameCountDown : public StateBehaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override { StartCountdown(); }
  void StartCountdown();

  engine::Ref<InGameManager> inGameManager;
  engine::Ref<engine::Text> countDownText;
  /// Shown as the race starts, for kGoSeconds. Scene setting; may be unset.
  engine::Ref<engine::Text> goText;
  engine::Ref<engine::ParticleSystem> startFX;
  engine::Ref<AudioSetter> countDownSFX, startSFX;

  static constexpr float kGoSeconds = 0.9f;

 private:
  engine::Routine Countdown();
  void ShowGo();
  void HideGo();
  engine::RoutineHandle running_;
  engine::tween::Tween goPop_, goFade_;
};
