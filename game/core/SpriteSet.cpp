/*
 * Looks sprites up by tag with a linear scan, or by position with a range check.
 */
#include "game/core/SpriteSet.h"

#include <stdexcept>
#include <string>

#include "engine/object/Reflect.h"

YORLA_STRUCT(TaggedSprite, tag, sprite)

YORLA_TYPE(SpriteSet, engine::Asset, taggedSpriteList);

const engine::Sprite* SpriteSet::GetSprite(std::string_view _tag) const {
  for (const auto& entry : taggedSpriteList)
    if (entry.tag == _tag) return entry.sprite;
  return nullptr;
}

const engine::Sprite* SpriteSet::GetSprite(int idx) const {
  // Negative values are rejected before the cast below, which would turn -1 into a huge index. An
  // empty list rejects every idx.
  if (idx < 0 || idx >= spriteCount())
    throw std::out_of_range("SpriteSet " + assetPath + ": no entry " + std::to_string(idx) + " of " +
                            std::to_string(spriteCount()));
  return taggedSpriteList[static_cast<size_t>(idx)].sprite;
}
