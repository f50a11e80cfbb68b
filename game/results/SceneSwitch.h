#pragma once
#include <string>

#include "engine/object/Component.h"

/// Leaves one scene for another from a scene event: RETURN_TO_LOBBY in the race scene and START_GAME_LOADING in the
/// lobby, until the game's own machine loads and unloads those scenes.
class SceneSwitch : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Unloads `from`, then loads `to`; once per component.
  void Switch();
  /// Unloads `from` and loads `to` when the unload is done, so the two never meet.
  static void Replace(const std::string& from, const std::string& to);

  /// Scene settings.
  std::string from;
  std::string to;

 private:
  bool switched_ = false;
};
