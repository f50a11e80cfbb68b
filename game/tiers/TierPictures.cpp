#include "game/tiers/TierPictures.h"

#include "game/core/SpriteSet.h"
#include "game/rules/TierData.h"

void SetPicture(engine::Image& image, const engine::Sprite* sprite) {
  // Sets hand out their sprites read-only; the image only draws it.
  image.sprite = const_cast<engine::Sprite*>(sprite);
  image.color.a = sprite ? 1.f : 0.f;
}

const engine::Sprite* TierPicture(const SpriteSet* set, const TierData& tier) {
  return set ? set->GetSprite(tier.PictureTag()) : nullptr;
}
