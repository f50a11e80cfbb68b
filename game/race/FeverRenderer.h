#pragma once
#include "engine/object/Component.h"

namespace engine {
class ParticleSystem;
class AudioSource;
}  // namespace engine
class Ball;
class FiniteStateMachine;
class State;

/// The ball's fever and booster effects: played in their state, turned along the ball's motion.
class FeverRenderer : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;

  engine::Ref<Ball> ball;
  engine::Ref<State> feverState, boosterState;
  engine::Ref<engine::ParticleSystem> feverFX, boosterFX;

 private:
  void Bind(State& state, engine::Ref<engine::ParticleSystem>& fx);
};

/// Fever speeds the music up: pitch 1.5 while the player's ball is in fever.
class FeverPitchModifier : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  engine::Ref<FiniteStateMachine> ballFSM;
  engine::Ref<engine::AudioSource> bgmSource;
};
