/*
 * Shows the placement SDK's banner and interstitial. Start initializes the SDK, then leaves the
 * banner to a routine that polls for readiness, while a per-frame watch on AdRemoved hides it. The
 * interstitial is not held here: its content is fetched anew at each RETURN_TO_LOBBY.
 */
#include "game/ads/PlacementAdManager.h"

#include "engine/ads/AdSdks.h"
#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "engine/time/Routine.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/GameConfig.h"
#include "game/server/YorlaAPIModel.h"

YORLA_TYPE(PlacementAdManager, engine::Component, gameConfig, gameID, bannerPlacement, interstitialPlacement, apiModel);

namespace ads = engine::ads;

bool PlacementAdManager::AdRemoved() const { return apiModel && apiModel->adRemoved && apiModel->adRemoved->Value(); }

engine::Routine PlacementAdManager::ShowBannerWhenReady() {
  while (!ads::AdSdks::Placement().IsReady(bannerPlacement)) {
    engine::Log::Info("Wait banner");
    co_await engine::WaitSeconds(1);
  }
  // Tested after the wait, since the purchase may happen during it. The watch in Start would have
  // hidden the banner by then and would not fire again, so showing it here would leave it up.
  if (AdRemoved()) co_return;
  engine::Log::Info("Show banner");
  ads::AdSdks::Placement().SetBannerPosition(ads::BannerPosition::BottomCenter);
  ads::AdSdks::Placement().ShowBanner(bannerPlacement);
}

void PlacementAdManager::ShowInterstitial() {
  if (AdRemoved()) return;
  auto content = ads::AdSdks::Placement().GetPlacementContent(interstitialPlacement);
  // The null callback means that nobody is told how the interstitial ended.
  if (content && content->IsShowable()) content->Show(nullptr);
}

void PlacementAdManager::Start() {
  ads::AdSdks::Placement().Initialize(gameID, gameConfig && gameConfig->testMode);
  StartRoutine(ShowBannerWhenReady());
  // Sampled every frame rather than subscribed: start-up makes the model's properties anew.
  AddDisposable(engine::rx::EveryValueChanged([this] { return AdRemoved(); }).Subscribe([](const bool& removed) {
    if (removed) ads::AdSdks::Placement().HideBanner();
  }));
  if (CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance())
    AddDisposable(hub->SubscribeForMessage(CoreMessage::RETURN_TO_LOBBY)
                      .Subscribe([this](const CoreMessageBroadcaster::MessagePair&) { ShowInterstitial(); }));
  else
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; no interstitial will show");
}
