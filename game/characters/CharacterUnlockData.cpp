/*
 * Makes the record's configured fields known to the reflection and completes a character's mission
 * in one step.
 */
#include "game/characters/CharacterUnlockData.h"

#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"

YORLA_TYPE(CharacterUnlockData, engine::Asset, characterId, goal, unlockMessage, missionTextKey, missionText,
           unlockSprite, selectedSprite, lockedSprite, popupSprite);

void CharacterUnlockData::Complete() {
  // Memory and store change together, so Unlocked() is true at once and a later load reads the
  // goal back.
  progressCounter = goal;
  engine::Platform::Prefs().SetFloat(PrefKey(characterId), progressCounter);
}
