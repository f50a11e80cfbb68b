/*
 * Registers a character's sprites and personal colour with the engine's reflection.
 */
#include "game/characters/CharacterSpriteSet.h"

#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"

YORLA_TYPE(CharacterSpriteSet, engine::Asset, body, leftArm, rightArm, leftLeg, rightLeg, loading, personalColor);
