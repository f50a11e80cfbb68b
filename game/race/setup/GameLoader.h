#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/time/Routine.h"
#include "game/rules/Records.h"
#include "game/rules/Tier.h"

namespace YorlaAPI {
class YorlaAPIModel;
}
class AIBallConnector;
class BallControllerBrain;
class CharacterSpriteSet;
class CharacterSystemData;
class GameConfig;
class LoadingSlot;

/// The race set-up behind the loading screen: loads the race scene, dresses the player's ball, invents a name, a
/// tier near the player's and a look for every AI ball, fills the slots one by one with short pauses so that the
/// opponents seem to connect, gives each a smart or dumb brain by the player's tier, then slides the screen away and
/// sends `GAME_LOADING_DONE`. One load per start of the component.
class GameLoader : public engine::Component {
 public:
  /// The race scene it opens.
  static constexpr const char* raceSceneName = "InGame";

  /// The player's booster and shield choice. Asset.
  GameConfig* gameConfig = nullptr;
  /// The character the player races with. Asset.
  CharacterSystemData* characterSystemData = nullptr;
  engine::Ref<LoadingSlot> playerLoadingSlot;
  /// The opponents' slots: at least as many as AI balls. Scene setting.
  std::vector<engine::Ref<LoadingSlot>> loadingSlotList;
  /// The signed-in user and their raw standing. Asset.
  YorlaAPI::YorlaAPIModel* apiData = nullptr;
  /// Looks by character id. Assets.
  std::vector<CharacterSpriteSet*> spriteSets;
  /// The loading screen, slid away at the end. Scene setting.
  engine::Ref<engine::Node> canvasObject;
  /// Opponent names: at least as many as AI balls. Scene setting.
  std::vector<std::string> randomUserNames;
  BallControllerBrain* dumbControllerBrain = nullptr;
  BallControllerBrain* smartControllerBrain = nullptr;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: begins the load.
  void Start() override;

  /// Gives the ball tagged "PlayerBall" the signed-in user, the item choice and the player's look, and fills the
  /// player's slot.
  void SetupPlayerBall();
  /// Smart opponents for a player of `tier`: none below PRO, the tier's value from PRO to CHALLENGER, 10 above.
  static int GetNumberOfSmarts(Tier tier);
  /// `number` names of the pool in a random order (stable on equal keys). More than the pool holds is an error of
  /// the data (std::out_of_range).
  std::vector<std::string> GetRandomUserNames(int number) const;
  /// 0..length-1 shuffled into a single cycle: no element stays at its own index.
  static std::vector<int> GetRandomArray(int length);
  /// An opponent's raw standing near `userTier`: within 5 steps below and 4 above on the unranked ladder (never
  /// ranked), within 500 rating points on the ranked one.
  static std::shared_ptr<YorlaAPI::UserTier> RandomTier(const YorlaAPI::UserTier& userTier);
  /// The look of the player's character. A character id past `spriteSets` is an error of the data.
  const CharacterSpriteSet* PlayerSpriteSet() const;
  /// An opponent's look: character 0 below raw step 11, one of the first four below 21, any above.
  const CharacterSpriteSet* RandomSpriteSet(const YorlaAPI::UserTier& tier) const;

  /// AI connectors of the running load, in the order found (tests).
  const std::vector<engine::Ref<AIBallConnector>>& connectors() const { return connectors_; }

 private:
  engine::Routine Load();
  /// The signed-in user, or a local player of a new account's standing when nobody is signed in.
  std::shared_ptr<YorlaAPI::User> PlayerUser() const;
  std::shared_ptr<YorlaAPI::UserTier> PlayerRawTier() const;
  Tier PlayerTier() const;
  void ConnectOpponent(int i);
  void SlideAway();
  /// spriteSets[id]; an id past the list or an unset entry is an error of the data (std::out_of_range).
  const CharacterSpriteSet* LookAt(int id) const;

  std::vector<engine::Ref<AIBallConnector>> connectors_;
  int numberOfMultiPlayer = 0;
  std::vector<int> randomArray;
  std::vector<std::string> userNamesSelected;
  int numberOfSmarts = 0;
};
