/*
 * Turns arrivals of one message into mission progress. Starting loads the stored counter and then
 * subscribes; from there each arrival goes through Count, which adds, stores and, on reaching the
 * goal, marks the character as new and sends the announcement. The counter itself lives in the
 * shared data record, so whatever reads that record sees the progress without asking this
 * component.
 */
#include "game/characters/CharacterUnlocker.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "game/characters/CharacterPrefs.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/core/CharacterUnlockEventArg.h"
#include "game/core/CharacterUnlockedArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"

YORLA_TYPE(CharacterUnlocker, engine::Component, data);

void CharacterUnlocker::Start() {
  if (!data) {
    engine::Log::Warning(ToString() + ": no CharacterUnlockData; nothing is counted");
    return;
  }
  if (!coreMessageSender) coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  // Loading comes before subscribing, so the first arrival adds to the stored counter instead of
  // overwriting it with a count begun at 0.
  LoadData();

  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; the mission of character " +
                         std::to_string(data->characterId) + " counts nothing");
    return;
  }
  hub->SubscribeForMessage(data->unlockMessage)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair& m) {
        // The cast gives null for a missing payload or one of another type, and such an arrival
        // counts as 1.
        const auto* progress = dynamic_cast<const CharacterUnlockEventArg*>(m.second.get());
        Count(progress ? progress->counter : 1.f);
      })
      .AddTo(this);
}

void CharacterUnlocker::Count(float amount) {
  // Counting ends at the goal, which keeps the announcement below to the one arrival that crosses
  // it. With goal 30 and counter 29, an amount of 3 stores 32, uncapped, and announces; the next
  // arrival stops here. A goal of 0 never counts.
  if (data->Unlocked()) return;
  data->progressCounter += amount;
  SaveData();
  if (!data->Unlocked()) return;
  data->unlockedRecently.SetValue(true);
  auto arg = std::make_shared<CharacterUnlockedArg>();
  arg->unlockedCharacterId = data->characterId;
  if (coreMessageSender) coreMessageSender->SendCoreMessage(CoreMessage::CHARACTER_UNLOCKED, arg);
}

// The key follows the data, so the reset also reaches an unlocker that has not started yet.
bool CharacterUnlocker::BuildKey() {
  if (!data) return false;
  playerPrefKey = CharacterUnlockData::PrefKey(data->characterId);
  return true;
}

void CharacterUnlocker::LoadData() {
  if (BuildKey()) data->progressCounter = ReadStoredProgress(playerPrefKey);
}

void CharacterUnlocker::SaveData() {
  if (BuildKey()) engine::Platform::Prefs().SetFloat(playerPrefKey, data->progressCounter);
}

void CharacterUnlocker::InitializeData() {
  if (!BuildKey()) return;
  engine::Platform::Prefs().SetFloat(playerPrefKey, 0.f);
  data->progressCounter = 0.f;
}
