#include "game/startup/FirstAgree.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "game/core/SpriteSet.h"
#include "game/popups/Popup.h"

YORLA_TYPE(FirstAgree, InitialLoadingProcess, gameConfig, noticePopup, koreanSet, images)
    .Method("Accept", &FirstAgree::Accept)
    .Method("OpenPolicyLink", &FirstAgree::OpenPolicyLink);

void FirstAgree::ExecuteProcess() {
  if (gameConfig && gameConfig->systemLanguage == engine::SystemLanguage::Korean && koreanSet) {
    // A Korean set shorter than the notice is an error of the scene data: out of range.
    for (std::size_t i = 0; i < images.size(); ++i)
      if (images[i]) images[i]->sprite = const_cast<engine::Sprite*>(koreanSet->GetSprite(static_cast<int>(i)));
  }
  if (engine::Platform::Prefs().GetInt(agreedKey, 0) != 0) {
    ProcessDone();
    return;
  }
  if (!noticePopup) {
    // Without a notice to show nobody could ever agree: the game would hang on the loading screen.
    engine::Log::Error(ToString() + " :: no noticePopup set; consent cannot be asked and start-up stops here");
    return;
  }
  waiting_ = true;
  noticePopup->Show();
}

void FirstAgree::OpenPolicyLink() {
  if (!gameConfig) {
    engine::Log::Info("FirstAgree :: no game config; no terms address");
    return;
  }
  engine::Platform::Urls().Open(gameConfig->TermsAddress());
}

void FirstAgree::Accept() {
  if (!waiting_) return;  // a second tap while the notice closes must not start the next step twice
  waiting_ = false;
  engine::Platform::Prefs().SetInt(agreedKey, 1);
  if (noticePopup) noticePopup->Close();
  ProcessDone();
}
