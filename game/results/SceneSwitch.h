#pragma once
#include <string>

#include "engine/object/Component.h"

/// Leaves one scene for another, for scene events (the return to the lobby after a race) until the game's own
/// machine loads and unloads the lobby and race scenes.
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
