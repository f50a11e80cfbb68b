/*
 * Opens a popup with a randomly picked character picture when the HTTP client starts waiting and
 * closes it when the wait ends, while Update keeps the picture turning. Initialize subscribes
 * once; with any other network manager it does not subscribe at all.
 */
#include "game/profile/NetworkWaitingPopup.h"

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/popups/Popup.h"

YORLA_TYPE(NetworkWaitingPopup, engine::Component, characters, characterImage, popup);

void NetworkWaitingPopup::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (!popup) popup = GetComponent<Popup>();
  CoreSystem* core = CoreSystem::GetInstance();
  auto* http = core ? dynamic_cast<YorlaAPI::YorlaAPINetworkManager*>(core->networkManager()) : nullptr;
  if (!http) return;
  http->waitingForResponse()
      .Subscribe([this](bool waiting) {
        if (!popup) return;
        if (waiting) {
          if (characterImage && characters && characters->spriteCount() > 0)
            characterImage->sprite =
                const_cast<engine::Sprite*>(characters->GetSprite(engine::Random::Range(0, characters->spriteCount())));
          popup->Show();
        } else if (popup->showingState.Value()) {
          popup->Close();
        }
      })
      .AddTo(this);
}

void NetworkWaitingPopup::Update() {
  // The step is per frame, not per second: 3 degrees make a full turn in 120 frames, which is 2
  // seconds at 60 frames a second.
  if (characterImage) characterImage->node().Rotate(-kDegreesPerFrame);
}
