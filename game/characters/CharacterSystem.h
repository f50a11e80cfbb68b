#pragma once
#include "engine/object/Component.h"

class CharacterSystemData;
class CharacterUnlockData;
class CoreMessageSender;

/// Keeps the characters' shared state (CharacterSystemData) in step with the message bus: the player's selection,
/// rewarded ads counted in rounds that end with a free draw, draws bought with pearls, new-character marks, and the
/// reset of all progress. The ad counters persist under "characterAdCount" and "characterAdRound". Lives in the scene
/// that stays loaded, beside the eight CharacterUnlockers.
class CharacterSystem : public engine::Component {
 public:
  CharacterSystemData* data = nullptr;
  engine::Ref<CoreMessageSender> coreMessageSender;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: loads the ad counters (and from then on stores every value of them), then subscribes to
  /// SELECT_CHARACTER, WATCH_AD_DONE_CHARACTER, PURCHASE_CHARACTER, CHARACTER_UNLOCKED and INITIALIZE_UNLOCK_STATE
  /// for its whole life.
  void Start() override;

  /// A locked character, each about equally likely (an earlier one wins a tie of the random keys); -1 when every
  /// character is unlocked.
  int GetRandomLockedCharacterId() const;
  /// The draw: completes a random locked character and sends GET_RANDOM_CHARACTER with its id. With nothing left to
  /// draw it logs and sends nothing.
  void SendRandomCharacterMessage();
  /// Counts one rewarded ad; the last ad of a round starts the next round and makes a draw.
  void CountAd();
  /// Stores round 0 for the next start (the live counters stay), and sets every unlocker's counter to 0.
  void InitializeUnlockData();

 private:
  CharacterUnlockData* DrawLockedCharacter() const;
};
