#pragma once
#include <string>

#include "engine/object/Component.h"

namespace YorlaAPI {
class YorlaAPIModel;
}
class GameConfig;
class Popup;
class CoreMessageSender;

/// Starts a race from the home screen: the tutorial check, the heart check, the item choice, then the items and a
/// heart spent before the race set-up begins.
class HomeManager : public engine::Component {
 public:
  /// True from a race start asked for until that start fails; the scene is left after a start that succeeds, and
  /// the next home screen is a new component, so nothing resets it then.
  bool gameStarted = false;

  /// Scene settings.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  GameConfig* gameConfig = nullptr;
  engine::Ref<Popup> itemPopup;
  engine::Ref<Popup> heartPopup;
  /// The scene of the tutorial course: while the tutorial is not done, PLAY sends START_TUTORIAL when it exists.
  std::string tutorialScene = "Tutorial";

  void Reflect(engine::Reflector& r) override;
  /// Sends HOME_LOADED.
  void Start() override;
  /// The start control: the tutorial first, then the heart popup without a heart (unless a free period runs: its
  /// races cost nothing), else the item popup.
  void TryStartGame();
  /// The item popup's start: spends the chosen items, then a heart, then sends START_GAME_LOADING. A second call
  /// while one is under way is ignored.
  void StartGame();

 private:
  CoreMessageSender& Sender();
  /// The heart manager's state is Free.
  static bool FreePeriodRuns();
  void SpendHeart();
};
