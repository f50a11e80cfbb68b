#pragma once
#include "engine/object/Component.h"
#include "game/popups/IPopupInitializer.h"

namespace engine {
class Image;
}
class Popup;
class SpriteSet;

/// Covers the screen with a spinning character while the HTTP client waits for an answer; the pseudo server answers
/// at once and never opens it.
class NetworkWaitingPopup : public engine::Component, public IPopupInitializer {
 public:
  /// Degrees the character turns clockwise every frame.
  static constexpr float kDegreesPerFrame = 3.f;

  /// Character pictures to pick from. Scene setting.
  SpriteSet* characters = nullptr;
  engine::Ref<engine::Image> characterImage;
  /// Its popup; the one on this node when unset.
  engine::Ref<Popup> popup;

  void Initialize() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool initialized_ = false;
};
