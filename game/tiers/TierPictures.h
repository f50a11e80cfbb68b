#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class SpriteSet;
struct TierData;

/// Shows `sprite` on `image`; no sprite leaves the image fully transparent rather than a plain rectangle.
void SetPicture(engine::Image& image, const engine::Sprite* sprite);

/// The picture of `tier` in a set tagged by TierData::PictureTag ("PRO", "WOOD9"); null when the set has none.
const engine::Sprite* TierPicture(const SpriteSet* set, const TierData& tier);
