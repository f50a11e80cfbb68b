#pragma once
#include <vector>

#include "engine/object/Asset.h"
#include "engine/rx/ReactiveProperty.h"

class CharacterUnlockData;

/// The characters as a whole (one configuration asset, data/assets/characters/character_system.json): which one the
/// player races with, the eight unlock records, and the rewarded-ad rounds that earn a free draw.
class CharacterSystemData : public engine::Asset {
 public:
  /// Values past the last character (the random slot sends 8) mean random.
  static constexpr int randomCharacterId = 8;

  /// 0 to 7 name a character, 8 or more mean random. Not stored: every start of the app begins with 0.
  engine::rx::ReactiveProperty<int> selectedCharacterId{0};
  /// The eight characters, index = characterId. Asset value.
  std::vector<CharacterUnlockData*> unlockData;
  /// Rewarded ads watched in the current round, and rounds completed; stored by CharacterSystem.
  engine::rx::ReactiveProperty<int> adCount{0};
  engine::rx::ReactiveProperty<int> adRound{0};
  /// True after a mission unlocked a character, until the collection screen has been seen.
  engine::rx::ReactiveProperty<bool> haveNewCharacter{false};
  /// Ads needed in round 0, 1, 2, ...; later rounds need the last entry. Asset value.
  std::vector<int> adCountPerRound{1, 3, 5, 7, 9, 10, 10};

  void Reflect(engine::Reflector& r) override;

  /// The character to race with: the selected one while it is unlocked, character 0 when it is locked, and for random
  /// an unlocked character drawn afresh on every call.
  int GetSelectedCharacterId() const;
  /// Ads needed in the current round (adRound), the table's last entry past its end. An empty table is an error of
  /// the data (std::out_of_range).
  int GetCountOfThisRound() const;
};
