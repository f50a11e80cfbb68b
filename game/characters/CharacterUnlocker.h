#pragma once
#include <string>

#include "engine/object/Component.h"

class CharacterUnlockData;
class CoreMessageSender;

/// Counts one character's mission: every arrival of the character's unlockMessage adds to its counter (the amount a
/// CharacterUnlockEventArg carries, else 1) until the goal is reached, then announces CHARACTER_UNLOCKED once. Sits on
/// the node of the CharacterSystem, in the scene that stays loaded, so it hears the race's messages.
class CharacterUnlocker : public engine::Component {
 public:
  CharacterUnlockData* data = nullptr;
  engine::Ref<CoreMessageSender> coreMessageSender;
  /// "unlockCounter_" + characterId, built when the unlocker starts.
  std::string playerPrefKey;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: builds the key, loads the counter and subscribes to the mission's message for its whole life.
  void Start() override;

  /// progressCounter := the stored counter (0 when none or unusable).
  void LoadData();
  /// Stores progressCounter.
  void SaveData();
  /// Stores 0 and sets progressCounter to 0 (the reset of all progress).
  void InitializeData();

 private:
  bool BuildKey();
  void Count(float amount);
};
