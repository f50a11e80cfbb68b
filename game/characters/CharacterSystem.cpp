/*
 * Ties the message bus to the shared CharacterSystemData. Start restores the two ad counters and
 * then subscribes. An ad message runs CountAd, and the last ad of a round goes on to
 * SendRandomCharacterMessage, the same draw that a purchase message starts. That draw picks
 * through DrawLockedCharacter, completes the record and only then announces the id, so listeners
 * find the character already unlocked.
 */
#include "game/characters/CharacterSystem.h"

#include <memory>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "game/characters/CharacterPrefs.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/characters/CharacterUnlocker.h"
#include "game/characters/RandomKeyOrder.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/RandomCharacterUnlockArg.h"
#include "game/core/SelectCharacterArg.h"
#include "game/core/Wiring.h"

YORLA_TYPE(CharacterSystem, engine::Component, data)
    .Method("SendRandomCharacterMessage", &CharacterSystem::SendRandomCharacterMessage)
    .Method("InitializeUnlockData", &CharacterSystem::InitializeUnlockData);

// A purchase leads to GET_RANDOM_CHARACTER through SendRandomCharacterMessage, but no answer goes
// out once every character is unlocked.
[[maybe_unused]] const bool kWiring = Wiring::Declare<CharacterSystem>([](const CharacterSystem&, Wiring& w) {
  w.Answers(CoreMessage::PURCHASE_CHARACTER, CoreMessage::GET_RANDOM_CHARACTER);
});

namespace {
constexpr const char* kAdCountKey = "characterAdCount";
constexpr const char* kAdRoundKey = "characterAdRound";
}  // namespace

void CharacterSystem::Start() {
  if (!data) {
    engine::Log::Warning(ToString() + ": no CharacterSystemData; characters are not tracked");
    return;
  }
  if (!coreMessageSender) coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();

  // The stored number is set before the subscription, so writing back starts from what was read
  // and not from the property's initial 0. The lambda keeps a copy of the key pointer, which stays
  // valid because it points to a string constant.
  for (auto [property, key] : {std::pair{&data->adCount, kAdCountKey}, std::pair{&data->adRound, kAdRoundKey}}) {
    property->SetValue(ReadStoredCount(key));
    property->Subscribe([key = key](int value) { engine::Platform::Prefs().SetInt(key, value); }).AddTo(this);
  }

  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; character messages are not heard");
    return;
  }
  // The id is taken over without a check for locked or random; GetSelectedCharacterId settles that
  // when it is read. A message with an empty payload also ends in the warning, since dynamic_cast
  // of null gives null.
  hub->SubscribeForMessage(CoreMessage::SELECT_CHARACTER)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair& m) {
        const auto* arg = dynamic_cast<const SelectCharacterArg*>(m.second.get());
        if (!arg) {
          engine::Log::Warning(ToString() + ": SELECT_CHARACTER came without a SelectCharacterArg; ignored");
          return;
        }
        data->selectedCharacterId.SetValue(arg->selectedID);
      })
      .AddTo(this);
  hub->SubscribeForMessage(CoreMessage::WATCH_AD_DONE_CHARACTER)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair&) { CountAd(); })
      .AddTo(this);
  hub->SubscribeForMessage(CoreMessage::PURCHASE_CHARACTER)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair&) { SendRandomCharacterMessage(); })
      .AddTo(this);
  hub->SubscribeForMessage(CoreMessage::CHARACTER_UNLOCKED)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair&) { data->haveNewCharacter.SetValue(true); })
      .AddTo(this);
  hub->SubscribeForMessage(CoreMessage::INITIALIZE_UNLOCK_STATE)
      .Subscribe([this](const CoreMessageBroadcaster::MessagePair&) { InitializeUnlockData(); })
      .AddTo(this);
}

// Sorts a list of copied pointers, so the order of unlockData, where index equals id, is
// untouched. With keys 40, 12 and 12 the second locked character is drawn, as ties keep list
// order.
CharacterUnlockData* CharacterSystem::DrawLockedCharacter() const {
  std::vector<CharacterUnlockData*> locked;
  if (data)
    for (CharacterUnlockData* d : data->unlockData)
      if (d && !d->Unlocked()) locked.push_back(d);
  if (locked.empty()) return nullptr;
  SortByRandomKey(locked);
  return locked.front();
}

// Only a query: nothing is completed, and a later SendRandomCharacterMessage draws anew and may
// pick another character.
int CharacterSystem::GetRandomLockedCharacterId() const {
  const CharacterUnlockData* drawn = DrawLockedCharacter();
  return drawn ? drawn->characterId : -1;
}

void CharacterSystem::SendRandomCharacterMessage() {
  CharacterUnlockData* drawn = DrawLockedCharacter();
  if (!drawn) {
    engine::Log::Info(ToString() + ": every character is unlocked; nothing to draw");
    return;
  }
  // Must come before the message: the receiving view refreshes the slot from this record and
  // expects to find it unlocked. Without a sender the unlock still stands, only unannounced.
  drawn->Complete();
  auto arg = std::make_shared<RandomCharacterUnlockArg>();
  arg->id = drawn->characterId;
  if (coreMessageSender) coreMessageSender->SendCoreMessage(CoreMessage::GET_RANDOM_CHARACTER, arg);
}

void CharacterSystem::CountAd() {
  if (!data) return;
  const int n = data->GetCountOfThisRound();
  // In a round of 3 ads the count goes 0, 1, 2 and the third ad falls through to the draw. In a
  // round of 1 the test is 0 < 0, so the first ad already ends it.
  if (data->adCount.Value() < n - 1) {
    data->adCount.SetValue(data->adCount.Value() + 1);
    return;
  }
  // Count and round move on before the draw, so the round advances even when no locked character
  // is left.
  data->adCount.SetValue(0);
  data->adRound.SetValue(data->adRound.Value() + 1);
  SendRandomCharacterMessage();
}

void CharacterSystem::InitializeUnlockData() {
  engine::Platform::Prefs().SetInt(kAdRoundKey, 0);
  std::vector<CharacterUnlocker*> unlockers;
  // Only unlockers on this component's own node are found and reset, so they have to sit beside
  // it.
  node().GetComponents(unlockers);
  for (CharacterUnlocker* u : unlockers) u->InitializeData();
  // The store writes every change through to disk at once, so the reset is already saved.
}
