/*
 * Connects the settings switches to the game configuration and shows the player's id. Initialize
 * does the binding once, since a second run would add the listeners again. After that, changes
 * flow from toggle to configuration only.
 */
#include "game/profile/SettingPopup.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameConfig.h"

YORLA_TYPE(SettingPopup, engine::Component, gameConfig, bgmToggle, soundToggle, vibrationToggle, playerID)
    .Method("OpenPolicyLink", &SettingPopup::OpenPolicyLink);

namespace {

/// Shows `value` on `toggle` and writes every later change of the toggle into `value`.
void Bind(engine::Toggle* toggle, engine::rx::ReactiveProperty<bool>& value, const void* owner) {
  if (!toggle) return;
  // The value is set silently and before the listener is added, so showing the stored setting does
  // not write it back.
  toggle->SetIsOnWithoutNotify(value.Value());
  // The lambda holds a reference to the configuration's own property, so the configuration must
  // outlive the listener.
  toggle->onValueChanged.AddListener(owner, [&value](const bool& on) { value.SetValue(on); });
}

}  // namespace

void SettingPopup::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (!gameConfig) {
    engine::Log::Info("SettingPopup :: no game config; the switches stay as the scene drew them");
    return;
  }
  Bind(bgmToggle.get(), gameConfig->bgm, this);
  Bind(soundToggle.get(), gameConfig->sound, this);
  Bind(vibrationToggle.get(), gameConfig->vibration, this);
  // Before a sign-in there is no id; the scene's placeholder stays.
  if (playerID && !gameConfig->playerID.empty()) playerID->text = gameConfig->playerID;
}

void SettingPopup::OpenPolicyLink() {
  if (!gameConfig) {
    engine::Log::Info("SettingPopup :: no game config; no terms address");
    return;
  }
  engine::Platform::Urls().Open(gameConfig->TermsAddress());
}
