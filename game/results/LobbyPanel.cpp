/*
 * Shows the tier manager's standing and keeps it current, and starts races through one shared
 * path. The timer set in Start and the button both end in StartRace, where leaving_ lets a single
 * START_GAME_LOADING out per panel, whichever comes first.
 */
#include "game/results/LobbyPanel.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "engine/rx/FrameStreams.h"
#include "game/race/GameResultData.h"
#include "game/core/CoreMessageSender.h"
#include "game/tiers/TierManager.h"
#include "game/tiers/TierPictures.h"

YORLA_TYPE(LobbyPanel, engine::Component, tierText, tierImage, tierSpriteSet, resultData)
    .Method("RaceAgain", &LobbyPanel::RaceAgain);

void LobbyPanel::Start() {
  if (resultData && resultData->result.empty()) {
    // The callback holds a Ref instead of this, so a panel destroyed before the timer fires is
    // skipped.
    engine::Ref<LobbyPanel> self(this);
    AddDisposable(engine::rx::Timer(kFirstRaceDelay).Subscribe([self](const engine::rx::Unit&) {
      if (LobbyPanel* p = self.get()) p->StartRace();
    }));
  }
  // The timer is already set here, so returning without a tier manager still lets the first race
  // start.
  CoreSystem* core = CoreSystem::GetInstance();
  TierManager* tiers = core ? core->tierManager.get() : nullptr;
  if (!tiers) {
    engine::Log::Warning(ToString() + ": no tier manager; the tier is not shown");
    return;
  }
  // The callback captures a bare this, so AddTo must tie the subscription to this component's
  // life.
  tiers->userTier.Subscribe([this](const TierManager::TierPtr& t) {
    // No standing yet (nobody signed in): a new player's.
    const TierData shown = t ? *t : TierData();
    if (engine::Text* text = tierText.get())
      text->text = shown.DisplayName() + " " + std::to_string(shown.ShownLevel());
    if (engine::Image* image = tierImage.get()) SetPicture(*image, TierPicture(tierSpriteSet, shown));
  }).AddTo(this);
}

void LobbyPanel::RaceAgain() {
  if (leaving_) return;
  engine::Log::Info("Race again");
  StartRace();
}

void LobbyPanel::StartRace() {
  if (leaving_) return;
  leaving_ = true;
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(CoreMessage::START_GAME_LOADING);
}
