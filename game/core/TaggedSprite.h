#pragma once
#include <string>

#include "engine/render/Sprite.h"

/// One entry of a SpriteSet: {"tag": "GOLD", "sprite": "sprite:tiers/gold"}.
struct TaggedSprite {
  std::string tag;
  /// Lives for the whole run; null shows nothing.
  const engine::Sprite* sprite = nullptr;

  void Reflect(engine::Reflector& r);
};
