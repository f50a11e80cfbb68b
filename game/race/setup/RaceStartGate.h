#pragma once
#include "engine/object/Component.h"

class FiniteStateMachine;

/// Starts the race scene's machine once the race is set up: on `GAME_LOADING_DONE` when a loading screen is running
/// the set-up, or at once when the race scene was opened bare, with no loading screen (the balance trainer does).
class RaceStartGate : public engine::Component {
 public:
  /// The race's machine, which does not start by itself. Scene setting.
  engine::Ref<FiniteStateMachine> raceMachine;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: starts the machine now, or waits for the loading screen's done.
  void Start() override;
};
