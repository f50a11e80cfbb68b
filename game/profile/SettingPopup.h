#pragma once
#include <string>

#include "engine/object/Component.h"
#include "game/popups/IPopupInitializer.h"

namespace engine {
class Text;
class Toggle;
}  // namespace engine
class GameConfig;

/// Music, sound and vibration switches and the player's id. The toggles start from the configuration and write
/// every change straight back to it, which stores it. Sits on its hidden popup's node, so it wires up in Initialize.
class SettingPopup : public engine::Component, public IPopupInitializer {
 public:
  /// The configuration asset. Scene setting.
  GameConfig* gameConfig = nullptr;
  engine::Ref<engine::Toggle> bgmToggle;
  engine::Ref<engine::Toggle> soundToggle;
  engine::Ref<engine::Toggle> vibrationToggle;
  engine::Ref<engine::Text> playerID;

  /// The terms control's action: opens the terms page (GameConfig::TermsAddress) in the browser.
  void OpenPolicyLink();

  void Initialize() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool initialized_ = false;
};
