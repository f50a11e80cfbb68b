#pragma once
#include <string>
#include <vector>

#include "game/core/StateBehaviour.h"

/// The start-up's last state: switches on the core managers that must wait for the signed-in account (the shop's
/// catalogue is fetched when its manager starts), then hands the player to the core scene's game machine, whose first
/// state opens the home screen. The start-up scene stays loaded behind it; its loading bar slides away by itself.
class EnterGameMachine : public StateBehaviour {
 public:
  /// The machine to start, as "Scene/Node". Scene setting.
  std::string gameMachine = "Core/GameMachine";
  /// Nodes of the core scene to activate first, as "Scene/Node/..." (they live in another scene, so no refs).
  std::vector<std::string> activateFirst;

  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
};
