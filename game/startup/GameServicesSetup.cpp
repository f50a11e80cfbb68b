/*
 * Chains the game services sign-in, the server login and the account fetch through callbacks, each
 * link starting the next only on success. Every failure ends in Failed, which opens a question
 * that Retry or PlayOffline answers. Retry runs the whole step again, while PlayOffline switches
 * the server and repeats only the server part. The flags asking_, offline_ and done_ keep late
 * taps and answers from advancing the start-up twice.
 */
#include "game/startup/GameServicesSetup.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/sdk/Sdks.h"
#include "game/core/CoreSystem.h"
#include "game/popups/Popup.h"

YORLA_TYPE(GameServicesSetup, InitialLoadingProcess, aPIModel, gameConfig, signInFailedPopup)
    .Method("Retry", &GameServicesSetup::Retry)
    .Method("PlayOffline", &GameServicesSetup::PlayOffline);

void GameServicesSetup::ExecuteProcess() {
  engine::GameServicesSdk& sdk = engine::Sdks::GameServices();
  sdk.Configure(true, false);
  sdk.Initialize();
  sdk.EnableDebugLog(true);
  sdk.Activate();
  // Signed in before we asked: go on to the server with that identity (waiting for a sign-in of our own that never
  // comes would keep the game on the loading screen).
  if (sdk.IsAuthenticated() && !sdk.IdToken().empty()) {
    SignInToServer();
    return;
  }
  // A phone's sign-in answers later, maybe after this step is gone.
  sdk.Authenticate([self = engine::Ref<GameServicesSetup>(this)](bool success, const std::string& message) {
    if (!self) return;
    if (success)
      self->SignInToServer();
    else
      self->Failed("game services: " + message);
  });
}

void GameServicesSetup::SignInToServer() {
  engine::GameServicesSdk& sdk = engine::Sdks::GameServices();
  // substr cuts an id of 14 characters to its first 10 and keeps a shorter one whole.
  if (gameConfig) gameConfig->playerID = sdk.PlayerId().substr(0, kPlayerIdLength);
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* net = core ? core->networkManager() : nullptr;
  if (!net) {
    Failed("no network manager");
    return;
  }
  // The answers may arrive after this step is destroyed; each callback tests this reference before
  // it touches a member.
  engine::Ref<InitialLoadingProcess> self(this);
  net->LoginByIdToken(sdk.DisplayName(), sdk.IdToken(), [this, self](bool ok, std::shared_ptr<YorlaAPI::User>) {
    if (!self) return;
    if (!ok) {
      Failed("the server refused the sign-in or could not be reached");
      return;
    }
    CoreSystem* c = CoreSystem::GetInstance();
    YorlaAPI::AbstractNetworkManager* n = c ? c->networkManager() : nullptr;
    if (!n) {
      Failed("no network manager");
      return;
    }
    // Done only once the account is in the model: the home screen needs it.
    n->GetUserInfo([this, self](bool fetched, std::shared_ptr<YorlaAPI::User> user) {
      if (!self) return;
      if (!fetched || !user) {
        Failed("the account could not be fetched");
        return;
      }
      if (aPIModel) aPIModel->SetUser(user);
      // With a retry two fetches can both succeed; only the first may report done, though each
      // updates the model.
      if (done_) return;
      done_ = true;
      engine::Log::Info("Sign-in done");
      ProcessDone();
    });
  });
}

void GameServicesSetup::Failed(const std::string& why) {
  engine::Log::Info("Sign-in failed (" + why + "): retry or play offline");
  // There is nothing left to fall back to once offline play was chosen, so no new question is
  // opened and later taps are ignored.
  if (offline_) {
    engine::Log::Error(ToString() + " :: the offline server failed too; start-up stops here");
    return;
  }
  // Must be set before either way out below, because TakeAnswer turns down a choice while no
  // question is open.
  asking_ = true;
  if (signInFailedPopup) {
    signInFailedPopup->Show();
    return;
  }
  engine::Log::Info("Sign-in :: no popup to ask the player; playing offline");
  PlayOffline();
}

bool GameServicesSetup::TakeAnswer(const std::string& choice) {
  if (!asking_) return false;
  // Cleared before the popup closes, so a second tap during the closing finds no open question.
  asking_ = false;
  engine::Log::Info("Sign-in :: the player chose to " + choice);
  if (signInFailedPopup) signInFailedPopup->Close();
  return true;
}

void GameServicesSetup::Retry() {
  if (TakeAnswer("retry")) ExecuteProcess();
}

void GameServicesSetup::PlayOffline() {
  if (!TakeAnswer("play offline")) return;
  offline_ = true;
  CoreSystem* core = CoreSystem::GetInstance();
  // Both switches precede SignInToServer, which asks the core for its network manager anew.
  if (core && core->gameConfig) core->gameConfig->usePseudoNetwork = true;
  if (core && core->pseudoNetworkManager) core->pseudoNetworkManager->node().SetActive(true);
  SignInToServer();
}
