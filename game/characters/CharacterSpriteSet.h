#pragma once
#include "engine/math/Math.h"
#include "engine/object/Asset.h"

namespace engine {
class Sprite;
}

/// One character's look (a configuration asset, data/assets/characters/sprite_set_N.json): the five parts that dress
/// a ball, the portrait of the loading slots, and the character's own colour (its bubbles). Sprites live for the run.
class CharacterSpriteSet : public engine::Asset {
 public:
  engine::Sprite* body = nullptr;
  engine::Sprite* leftArm = nullptr;
  engine::Sprite* rightArm = nullptr;
  engine::Sprite* leftLeg = nullptr;
  engine::Sprite* rightLeg = nullptr;
  engine::Sprite* loading = nullptr;
  engine::Color personalColor{1, 1, 1, 1};

  void Reflect(engine::Reflector& r) override;
};
