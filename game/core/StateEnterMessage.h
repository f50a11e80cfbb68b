#pragma once
#include "engine/time/Routine.h"
#include "game/core/CoreMessage.h"
#include "game/core/StateBehaviour.h"

/// Sends a message a while after its state was entered, unless the state was left first. The game machine's lobby
/// uses it to start the next race on its own until the home screen sends `START_GAME_LOADING` itself; the wait lets
/// the scenes that the previous state unloaded go first.
class StateEnterMessage : public StateBehaviour {
 public:
  CoreMessage message = CoreMessage::START_GAME_LOADING;
  /// Seconds of game time after the enter. Scene setting.
  float delay = 0.1f;

  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateExit() override;

 private:
  engine::Routine SendLater();
  engine::RoutineHandle pending_;
};
