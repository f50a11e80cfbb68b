#pragma once
#include <string>

#include "engine/object/Asset.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/core/CoreMessage.h"

namespace engine {
class Sprite;
}

/// One character's mission and progress (a configuration asset, data/assets/characters/unlock_N.json), shared by
/// everything that shows or counts that character. The counter lives on the device only, under PrefKey(characterId).
class CharacterUnlockData : public engine::Asset {
 public:
  /// 0 to 7; equal to the entry's index in CharacterSystemData::unlockData. Asset value.
  int characterId = 0;
  /// The counter value at which the character is unlocked; 0 means owned from the start. Asset value.
  float goal = 1.f;
  /// Progress so far; loaded from the preference store by the character's CharacterUnlocker.
  float progressCounter = 0.f;
  /// The message whose arrivals count as progress. Asset value.
  CoreMessage unlockMessage = CoreMessage::PLAYER_GET_CAPSULE;
  /// Set when a mission (not a draw) unlocks the character; cleared by the collection screen.
  engine::rx::ReactiveProperty<bool> unlockedRecently{false};
  /// The mission as a translation key and as plain text. Asset values.
  std::string missionTextKey, missionText;
  /// Slot pictures (unlocked, selected, locked) and the character popup's picture. Asset values; live for the run.
  engine::Sprite* unlockSprite = nullptr;
  engine::Sprite* selectedSprite = nullptr;
  engine::Sprite* lockedSprite = nullptr;
  engine::Sprite* popupSprite = nullptr;

  void Reflect(engine::Reflector& r) override;

  bool Unlocked() const { return progressCounter >= goal; }
  /// progressCounter / goal: 1 means done (a fraction, not a percentage). A character owned from the start (goal 0)
  /// reads as done.
  float ProgressPercentage() const { return goal > 0 ? progressCounter / goal : 1.f; }
  /// Unlocks at once (a draw): the counter becomes the goal and is stored.
  void Complete();

  /// "unlockCounter_" followed by the decimal id: where a character's counter is stored.
  static std::string PrefKey(int characterId) { return "unlockCounter_" + std::to_string(characterId); }
};
