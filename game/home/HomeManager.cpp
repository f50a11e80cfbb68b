/*
 * Takes the player from the start button to the race set-up. TryStartGame only decides what to
 * show or send, while StartGame does the spending as a chain of callbacks: items at the server,
 * then a heart through a USE_HEART message, then START_GAME_LOADING. gameStarted stays set along
 * the whole chain and is released at each refusal, so the player can try again.
 */
#include "game/home/HomeManager.h"

#include <filesystem>
#include <memory>

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/core/UseHeartArgument.h"
#include "game/core/Wiring.h"
#include "game/hearts/HeartManager.h"
#include "game/popups/Popup.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

YORLA_TYPE(HomeManager, engine::Component, aPIModel, gameConfig, itemPopup, heartPopup, tutorialScene)
    .Method("TryStartGame", &HomeManager::TryStartGame)
    .Method("StartGame", &HomeManager::StartGame);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<HomeManager>([](const HomeManager&, Wiring& w) { w.Asks(CoreMessage::USE_HEART, std::nullopt); });

// Adds the sender on first use, so the node need not be set up with one.
CoreMessageSender& HomeManager::Sender() {
  auto* sender = GetComponent<CoreMessageSender>();
  return sender ? *sender : *node().AddComponent<CoreMessageSender>();
}

void HomeManager::Start() { Sender().SendCoreMessage(CoreMessage::HOME_LOADED); }

void HomeManager::TryStartGame() {
  if (!aPIModel) throw std::out_of_range(ToString() + ": no aPIModel");
  if (!aPIModel->doneTutorial->Value()) {
    std::error_code ec;
    // The error_code form of exists() reports a failed lookup as false instead of throwing, so an
    // unreadable path counts as no course.
    if (!tutorialScene.empty() && std::filesystem::exists(engine::Loader::ScenePath(tutorialScene), ec)) {
      // The game machine takes it from here: its tutorial state opens the course.
      Sender().SendCoreMessage(CoreMessage::START_TUTORIAL);
      return;
    }
    // Without the course in the data a new player goes on to the race rather than being stuck at home.
    engine::Log::Info("HomeManager :: no scene \"" + tutorialScene + "\"; the tutorial is skipped");
  }
  // With 0 hearts and no free period the heart popup opens; with 0 hearts during one, the item
  // popup does.
  if (aPIModel->heart->Value() < 1 && !FreePeriodRuns()) {
    if (Popup* p = heartPopup.get()) p->Show();
    return;
  }
  if (Popup* p = itemPopup.get()) p->Show();
}

bool HomeManager::FreePeriodRuns() {
  // A missing core or heart manager counts as no free period, so the heart count decides.
  CoreSystem* core = CoreSystem::GetInstance();
  HeartManager* hearts = core ? core->heartManager.get() : nullptr;
  return hearts && hearts->currentState.Value() == HeartManager::State::Free;
}

void HomeManager::StartGame() {
  if (gameStarted) return;
  // Set before any request goes out, since the answers may come later and a second press in
  // between must not spend twice.
  gameStarted = true;
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* server = core ? core->networkManager() : nullptr;
  if (!server || !aPIModel) {
    engine::Log::Warning("HomeManager :: no server client or user model; the race cannot start");
    gameStarted = false;
    return;
  }
  // Without a game config no item counts as chosen.
  const bool shield = gameConfig && gameConfig->playerUsingShield;
  const bool booster = gameConfig && gameConfig->playerUsingBooster;
  // The answer may arrive after the home screen is gone; the Ref then resolves to null and the
  // chain stops there.
  engine::Ref<HomeManager> self(this);
  // Asked even when neither item is chosen, because the heart is spent only from this answer's
  // success branch.
  server->UseItem(shield, booster, [self, shield, booster](bool success, auto) {
    HomeManager* home = self.get();
    if (!home) return;
    if (!success) {
      engine::Log::Info("Not enough item!");
      home->gameStarted = false;
      return;
    }
    auto& model = *home->aPIModel;
    // The local counts drop only once the server has agreed: with 3 shields and the shield chosen,
    // the model goes to 2.
    if (shield) model.shield->SetValue(model.shield->Value() - 1);
    if (booster) model.booster->SetValue(model.booster->Value() - 1);
    home->SpendHeart();
  });
}

void HomeManager::SpendHeart() {
  auto arg = std::make_shared<UseHeartArgument>();
  engine::Ref<HomeManager> self(this);
  // Must be told of a refusal too, as that is what releases gameStarted after the items went
  // through.
  arg->callback = [self](bool spent) {
    HomeManager* home = self.get();
    if (!home) return;
    if (spent) {
      home->Sender().SendCoreMessage(CoreMessage::START_GAME_LOADING);
    } else {
      engine::Log::Info("Not enough heart!");
      home->gameStarted = false;
    }
  };
  Sender().SendCoreMessage(CoreMessage::USE_HEART, arg);
}
