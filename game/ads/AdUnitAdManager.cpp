/*
 * Keeps a banner and an interstitial requested from the ad-unit SDK and shows the interstitial
 * when the lobby message arrives. Start initializes the SDK before anything is requested, then
 * hands this manager to the rewarded ads on its node, which build their requests with it. A failed
 * load goes through Later, which calls the same request method again after a delay. Callbacks test
 * a Ref to the manager before using it, since they may run after it is gone.
 */
#include "game/ads/AdUnitAdManager.h"

#include <vector>

#include "engine/ads/AdSdks.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "engine/time/Time.h"
#include "game/ads/RewardedAdBehaviour.h"
#include "game/server/YorlaAPIModel.h"

YORLA_TYPE(AdUnitAdManager, CoreMessageHandler, apiModel, appId, adUnitID_banner, adUnitID_interstitial, testDevices);

namespace ads = engine::ads;

// A missing model or property counts as not removed, so ads run.
bool AdUnitAdManager::AdRemoved() const { return apiModel && apiModel->adRemoved && apiModel->adRemoved->Value(); }

void AdUnitAdManager::Later(void (AdUnitAdManager::*request)()) {
  engine::Ref<AdUnitAdManager> self(this);
  AddDisposable(engine::rx::Timer(kRetrySeconds).Subscribe([self, request](const engine::rx::Unit&) {
    if (AdUnitAdManager* m = self.get()) (m->*request)();
  }));
}

ads::AdRequest AdUnitAdManager::BuildRequest() const { return ads::AdRequest{testDevices}; }

void AdUnitAdManager::RequestBanner() {
  // This also ends a retry chain: a timer started before ads were removed arrives here and
  // requests nothing.
  if (AdRemoved()) return;
  if (bannerView) bannerView->Destroy();
  bannerView = ads::AdSdks::AdUnit().CreateBanner(adUnitID_banner, ads::AdPosition::Bottom);
  engine::Ref<AdUnitAdManager> self(this);
  bannerView->OnAdFailedToLoad.Add(this, [self](const std::string&) {
    if (AdUnitAdManager* m = self.get()) m->Later(&AdUnitAdManager::RequestBanner);
  });
  bannerView->LoadAd(BuildRequest());
}

// Does not look at adRemoved; ShowInterstitial tests it when the ad is due.
void AdUnitAdManager::RequestInterstitial() {
  auto ad = ads::AdSdks::AdUnit().CreateInterstitial(adUnitID_interstitial);
  interstitial = ad;
  engine::Ref<AdUnitAdManager> self(this);
  ad->OnAdOpening.Add(this, [] { engine::Time::SetTimeScale(0); });
  // The ad holds this handler, so capturing a shared_ptr would make the ad own itself and never be
  // freed.
  std::weak_ptr<ads::InterstitialAd> closed = ad;
  ad->OnAdClosed.Add(this, [self, closed] {
    // Comes before the manager test, so game time resumes even when the manager is gone.
    engine::Time::SetTimeScale(1);
    if (AdUnitAdManager* m = self.get()) m->RequestInterstitial();
    if (auto old = closed.lock()) old->Destroy();
  });
  ad->OnAdFailedToLoad.Add(this, [self](const std::string&) {
    if (AdUnitAdManager* m = self.get()) m->Later(&AdUnitAdManager::RequestInterstitial);
  });
  ad->LoadAd(BuildRequest());
}

void AdUnitAdManager::ShowInterstitial() {
  if (AdRemoved()) return;
  if (interstitial && interstitial->IsLoaded())
    interstitial->Show();
  else
    RequestInterstitial();
}

void AdUnitAdManager::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) {
  if (message == CoreMessage::RETURN_TO_LOBBY) ShowInterstitial();
}

void AdUnitAdManager::Start() {
  ads::AdSdks::AdUnit().Initialize(appId);
  RequestBanner();
  RequestInterstitial();
  std::vector<RewardedAdBehaviour*> rewarded;
  node().GetComponents(rewarded);
  for (RewardedAdBehaviour* r : rewarded) r->Initialize(this);
  // Sampled every frame rather than subscribed: start-up makes the model's properties anew.
  AddDisposable(
      engine::rx::EveryValueChanged([this] { return AdRemoved(); }).Skip(1).Subscribe([this](const bool& removed) {
        // No banner exists if ads were already removed at start. Skip(1) drops the first sample,
        // the starting state that RequestBanner has already dealt with.
        if (!bannerView) return;
        if (removed)
          bannerView->Hide();
        else
          bannerView->Show();
      }));
}

void AdUnitAdManager::OnDestroy() {
  if (bannerView) bannerView->Destroy();
  if (interstitial) interstitial->Destroy();
}
