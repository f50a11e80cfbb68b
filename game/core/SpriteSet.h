#pragma once
#include <string_view>
#include <vector>

#include "engine/object/Asset.h"
#include "game/core/TaggedSprite.h"

/// A configuration asset: an ordered list of tagged sprites, picked by tag or by position (tier icons, heart icons,
/// item icons, ranking arrows).
class SpriteSet : public engine::Asset {
 public:
  std::vector<TaggedSprite> taggedSpriteList;

  void Reflect(engine::Reflector& r) override;

  int spriteCount() const { return static_cast<int>(taggedSpriteList.size()); }
  /// The sprite of the first entry whose tag equals `_tag` exactly (case-sensitive); null when none does.
  const engine::Sprite* GetSprite(std::string_view _tag) const;
  /// The sprite of entry `idx` (0-based); std::out_of_range outside the list.
  const engine::Sprite* GetSprite(int idx) const;
};
