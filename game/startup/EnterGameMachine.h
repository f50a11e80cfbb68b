#pragma once
#include <string>

#include "game/core/StateBehaviour.h"

/// The start-up's last state: hands the player to the core scene's game machine, whose first state opens the home
/// screen. The start-up scene stays loaded behind it; its loading bar slides away by itself.
class EnterGameMachine : public StateBehaviour {
 public:
  /// The machine to start, as "Scene/Node". Scene setting.
  std::string gameMachine = "Core/GameMachine";

  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
};
