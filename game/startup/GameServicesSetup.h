#pragma once
#include <string>

#include "game/core/GameConfig.h"
#include "game/core/InitialLoadingProcess.h"
#include "game/server/YorlaAPIModel.h"

class Popup;

/// Last start-up step: signs the player in to game services, then to the game server with the display name and
/// the id token, then fetches the account into the model, then reports done. A sign-in that fails anywhere (the
/// game services, a server that refuses or cannot be reached, the fetch) does not leave the player on the loading
/// screen: `signInFailedPopup` offers to retry or to play offline on the pseudo server (without the popup the game
/// goes offline at once), and the choice is logged.
class GameServicesSetup : public InitialLoadingProcess {
 public:
  /// Scene settings.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  GameConfig* gameConfig = nullptr;
  engine::Ref<Popup> signInFailedPopup;

  /// Length of GameConfig::playerID.
  static constexpr std::size_t kPlayerIdLength = 10;

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;

  /// Bound to the failure popup's buttons; ignored unless the popup's question is open.
  void Retry();
  void PlayOffline();

 private:
  void SignInToServer();
  void Failed(const std::string& why);
  /// Closes the open question and logs the choice; false when no question was open.
  bool TakeAnswer(const std::string& choice);
  bool asking_ = false;
  bool offline_ = false;
  bool done_ = false;
};
