/*
 * Turns a request message into a rewarded ad and the ad's result into an answer message. Start
 * subscribes to the broadcaster, each message restarts the waiting routine, and the SDK's show
 * callback leads to AdFinished, which answers through the CoreMessageSender on the same object.
 */
#include "game/ads/PlacementRewardedAd.h"

#include "engine/ads/AdSdks.h"
#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/time/Routine.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/Wiring.h"

YORLA_TYPE(PlacementRewardedAd, engine::Component, placementID, invokingMessage);

// Exists for the side effect of its initializer, hence maybe_unused. The declared answer must stay
// in step with what AdFinished sends.
[[maybe_unused]] const bool kWiring = Wiring::Declare<PlacementRewardedAd>(
    [](const PlacementRewardedAd& ad, Wiring& w) { w.Answers(ad.invokingMessage, CoreMessage::WATCHING_AD_DONE); });

namespace ads = engine::ads;

engine::Routine PlacementRewardedAd::WaitAndShow() {
  while (!ads::AdSdks::Placement().IsReady(placementID)) co_await engine::WaitSeconds(kPollSeconds);
  auto content = ads::AdSdks::Placement().GetPlacementContent(placementID);
  if (!content || !content->IsShowable()) co_return;
  engine::Ref<PlacementRewardedAd> self(this);
  content->Show([self](ads::ShowResult result) {
    if (PlacementRewardedAd* p = self.get()) p->AdFinished(result);
  });
}

void PlacementRewardedAd::ShowRewardedAd() {
  // Keeps to one wait at a time; otherwise two messages during a slow load would leave two
  // routines polling, and each could show an ad.
  StopRoutine(showRoutine_);
  showRoutine_ = StartRoutine(WaitAndShow());
}

void PlacementRewardedAd::AdFinished(ads::ShowResult result) {
  auto arg = std::make_shared<AdResultMessageArg>();
  arg->isSuccess = result == ads::ShowResult::Finished;
  if (auto* sender = GetComponent<CoreMessageSender>())
    sender->SendCoreMessage(CoreMessage::WATCHING_AD_DONE, arg);
  else
    engine::Log::Error(ToString() + ": no CoreMessageSender on this object; WATCHING_AD_DONE not sent");
}

void PlacementRewardedAd::Start() {
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; no rewarded ad will show");
    return;
  }
  AddDisposable(hub->SubscribeForMessage(invokingMessage).Subscribe([this](const CoreMessageBroadcaster::MessagePair&) {
    ShowRewardedAd();
  }));
}
