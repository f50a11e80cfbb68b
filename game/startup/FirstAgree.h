#pragma once
#include <string>
#include <vector>

#include "game/core/GameConfig.h"
#include "game/core/InitialLoadingProcess.h"

namespace engine {
class Image;
}
class Popup;
class SpriteSet;

/// Start-up step of the consent notice: on the first launch it shows the notice and waits for "Agree"; once agreed
/// (the preference "agreed" not 0) later launches pass at once. Korean devices see the notice's Korean pictures.
class FirstAgree : public InitialLoadingProcess {
 public:
  /// Preference key of the consent, written as 1.
  static constexpr const char* agreedKey = "agreed";

  /// Scene settings.
  GameConfig* gameConfig = nullptr;
  engine::Ref<Popup> noticePopup;
  /// The notice's pictures in Korean, by position of `images`.
  SpriteSet* koreanSet = nullptr;
  std::vector<engine::Ref<engine::Image>> images;

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;

  /// Bound to the notice's terms link: opens the terms page (GameConfig::TermsAddress) in the desktop's browser.
  void OpenPolicyLink();
  /// Bound to the notice's "Agree" button: stores the consent, closes the notice, reports done (once).
  void Accept();

 private:
  bool waiting_ = false;
};
