/*
 * Turns the shared state into two answers: the character to race with and the ads this round
 * needs. A locked or random selection stays in the property as it is and is resolved at each call,
 * so an unlock takes effect without selecting again.
 */
#include "game/characters/CharacterSystemData.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Reflect.h"
#include "game/characters/CharacterUnlockData.h"

YORLA_TYPE(CharacterSystemData, engine::Asset, unlockData, adCountPerRound);

int CharacterSystemData::GetSelectedCharacterId() const {
  const int selected = selectedCharacterId.Value();
  if (selected >= randomCharacterId) {
    // Character 0 is owned from the start, so the loop ends; without any unlocked character it could not.
    const bool anyUnlocked = std::any_of(unlockData.begin(), unlockData.end(),
                                         [](const CharacterUnlockData* d) { return d && d->Unlocked(); });
    if (!anyUnlocked) {
      engine::Log::Warning("CharacterSystemData :: no character is unlocked; racing with character 0");
      return 0;
    }
    const int n = static_cast<int>(unlockData.size());
    // Redraws until an unlocked record comes up, which makes each unlocked one equally likely.
    // With 2 of 8 unlocked this takes about four draws on average.
    for (;;) {
      const int id = engine::Random::Range(0, n);
      if (unlockData[static_cast<size_t>(id)] && unlockData[static_cast<size_t>(id)]->Unlocked()) return id;
    }
  }
  if (selected < 0) return 0;
  // at() throws when the list is shorter than the selected id.
  const CharacterUnlockData* data = unlockData.at(static_cast<size_t>(selected));
  return data && data->Unlocked() ? selected : 0;
}

int CharacterSystemData::GetCountOfThisRound() const {
  if (adCountPerRound.empty())
    throw std::out_of_range("CharacterSystemData " + assetPath + ": adCountPerRound is empty");
  // A negative round counts as round 0. With the default table of seven entries, round 1 needs 3
  // ads and round 9 needs 10.
  const size_t round = static_cast<size_t>(std::max(0, adRound.Value()));
  return round < adCountPerRound.size() ? adCountPerRound[round] : adCountPerRound.back();
}
