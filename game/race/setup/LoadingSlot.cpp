/*
 * Turns a waiting card into a racer's card. Everything hangs on the connected flag: Start shows
 * the card it asks for, while Connect raises it, swaps the cards, fills in name, portrait and tier
 * picture, and plays the flash. Parts of the slot left unset are skipped.
 */
#include "game/race/setup/LoadingSlot.h"

#include "engine/object/Reflect.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/SpriteSet.h"
#include "game/rules/TierData.h"

YORLA_TYPE(LoadingSlot, engine::Component, offImage, onImage, playerName, tier, character, whiteImage, tierSpriteSet,
           connected);

void LoadingSlot::Start() { ShowCards(); }

void LoadingSlot::ShowCards() {
  if (offImage) offImage->SetActive(!connected);
  if (onImage) onImage->SetActive(connected);
}

void LoadingSlot::Connect(const YorlaAPI::User& user, const YorlaAPI::UserTier& usertier,
                          const CharacterSpriteSet& look) {
  // Raised before ShowCards, which reads it; a Start that runs after Connect then still shows the
  // racer's card.
  connected = true;
  ShowCards();
  if (playerName) playerName->text = user.username;
  if (character) character->sprite = look.loading;
  // Images hold their sprite mutable but never change it; sprites live for the whole run.
  if (tier) tier->sprite = const_cast<engine::Sprite*>(GetTierSprite(usertier));
  if (whiteImage) {
    // Made opaque first, as the tween only brings the alpha down to 0.
    whiteImage->color = {1, 1, 1, 1};
    engine::tween::ColorTo(*whiteImage, {1, 1, 1, 0}, 0.5f).SetEase(engine::tween::Ease::InCubic);
  }
}

const engine::Sprite* LoadingSlot::GetTierSprite(const YorlaAPI::UserTier& rawtier) const {
  if (!tierSpriteSet) return nullptr;
  return tierSpriteSet->GetSprite(TierData(rawtier).PictureTag());
}
