/*
 * Keeps a rewarded ad loaded and turns its SDK events into one true or false answer per showing. A
 * handled message leads to ShowRewardedAd, which marks the ad as showing; the reward, close and
 * failed-show events then all go through Answer, where the first one wins. Closing an ad requests
 * the next.
 */
#include "game/ads/RewardedAdBehaviour.h"

#include "engine/ads/AdSdks.h"
#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "game/ads/AdUnitAdManager.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/Wiring.h"

YORLA_TYPE(RewardedAdBehaviour, CoreMessageHandler, unitID, callbackEvent);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<RewardedAdBehaviour>([](const RewardedAdBehaviour& ad, Wiring& w) {
      for (CoreMessage request : ad.messageCanHandle) w.Answers(request, ad.callbackEvent);
    });

namespace ads = engine::ads;

void RewardedAdBehaviour::Initialize(AdUnitAdManager* manager) {
  // Must be set before the request, which asks the manager to build it.
  myManager = manager;
  RequestRewardedAd();
}

void RewardedAdBehaviour::RequestRewardedAd() {
  if (rewradedAd) rewradedAd->Destroy();
  auto ad = ads::AdSdks::AdUnit().CreateRewarded(unitID);
  rewradedAd = ad;
  engine::Ref<RewardedAdBehaviour> self(this);
  ad->OnUserEarnedReward.Add(this, [self] {
    if (RewardedAdBehaviour* r = self.get()) r->Answer(true);
  });
  ad->OnAdClosed.Add(this, [self] {
    RewardedAdBehaviour* r = self.get();
    if (!r) return;
    r->Answer(false);  // closed or skipped before its end
    r->RequestRewardedAd();
  });
  ad->OnAdFailedToShow.Add(this, [self](const std::string& why) {
    engine::Log::Info("Cannot show AD! (" + why + ")");
    if (RewardedAdBehaviour* r = self.get()) r->Answer(false);
  });
  // Sends no answer: a request that found no loaded ad was already answered false in
  // ShowRewardedAd.
  ad->OnAdFailedToLoad.Add(this, [self](const std::string&) {
    RewardedAdBehaviour* r = self.get();
    if (!r) return;
    r->AddDisposable(engine::rx::Timer(AdUnitAdManager::kRetrySeconds).Subscribe([self](const engine::rx::Unit&) {
      if (RewardedAdBehaviour* again = self.get()) again->RequestRewardedAd();
    }));
  });
  AdUnitAdManager* m = myManager.get();
  ad->LoadAd(m ? m->BuildRequest() : ads::AdRequest{});
}

void RewardedAdBehaviour::ShowRewardedAd() {
  if (rewradedAd && rewradedAd->IsLoaded()) {
    // Set before Show, so that an event raised during the call is still answered.
    showing_ = true;
    rewradedAd->Show();
    return;
  }
  RequestRewardedAd();
  // Sent directly, because showing_ is not set on this path and Answer would drop it.
  SendCallbackEvent(false);
  engine::Log::Info("Cannot load AD!");
}

void RewardedAdBehaviour::Answer(bool rewarded) {
  // After a reward, the close that follows finds showing_ false and sends nothing; a close without
  // a reward finds it true and answers false.
  if (!showing_) return;
  showing_ = false;
  SendCallbackEvent(rewarded);
}

void RewardedAdBehaviour::SendCallbackEvent(bool isSuccess) {
  engine::Log::Info("Send callback event");
  auto arg = std::make_shared<AdResultMessageArg>();
  arg->isSuccess = isSuccess;
  if (auto* sender = GetComponent<CoreMessageSender>())
    sender->SendCoreMessage(callbackEvent, arg);
  else
    engine::Log::Error(ToString() + ": no CoreMessageSender on this object; " + std::string(::ToString(callbackEvent)) +
                       " not sent");
}

void RewardedAdBehaviour::HandleMessage(CoreMessage, const std::shared_ptr<CoreMessageArgument>&) { ShowRewardedAd(); }

void RewardedAdBehaviour::OnDestroy() {
  if (rewradedAd) rewradedAd->Destroy();
}
