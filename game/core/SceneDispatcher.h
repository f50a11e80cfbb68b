#pragma once
#include <string>
#include <vector>

#include "game/core/StateBehaviour.h"

/// Loads the scenes a state needs when it is entered and unloads others when it is left (the game machine's "Lobby"
/// and "InGame" states open and close the home, loading and race scenes this way).
class SceneDispatcher : public StateBehaviour {
 public:
  /// Loaded on enter, in order, each unless it is loaded already. Scene setting.
  std::vector<std::string> scenesLoadedOnStateEnter;
  /// Unloaded on exit, in order, each that is loaded; the unloads finish at the end of the frame. Scene setting.
  std::vector<std::string> scenesUnloadedOnStateExit;

  void Reflect(engine::Reflector& r) override;
  void OnStateEnter() override;
  void OnStateExit() override;
};
