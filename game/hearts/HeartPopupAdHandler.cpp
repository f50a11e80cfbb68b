/*
 * Turns a press of the advertisement button into a heart refill purely by messages: the press
 * subscribes to the ad's result, then asks for the ad, and a successful result is answered with a
 * refill request. The daily count in the user model is compared first, so at the limit neither the
 * ad nor the refill is asked for. The pending wait lives in compDisp, which a new press and the
 * component's destruction both end.
 */
#include "game/hearts/HeartPopupAdHandler.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/hearts/HeartManager.h"
#include "game/popups/Popup.h"
#include "game/server/ServerConstants.h"
#include "game/server/YorlaAPIModel.h"

YORLA_TYPE(HeartPopupAdHandler, engine::Component, noticePopup).Method("WatchAd", &HeartPopupAdHandler::WatchAd);

[[maybe_unused]] const bool kWiring = Wiring::Declare<HeartPopupAdHandler>([](const HeartPopupAdHandler&, Wiring& w) {
  w.Asks(CoreMessage::WATCH_AD_HEART_HOME, CoreMessage::WATCHING_AD_DONE);
  // The watched ad's claim: the heart manager refills and says so.
  w.Asks(CoreMessage::REFILL_HEARTS, CoreMessage::SUCCESS_PURCHASE_HEART);
  w.Captions(HeartPopupAdHandler::kNoAdsLeftToday);
});

void HeartPopupAdHandler::OnDestroy() { compDisp.Dispose(); }

void HeartPopupAdHandler::WatchAd() {
  // Runs ahead of the early returns, so a press that stops at the limit also cancels an older
  // wait.
  compDisp.Clear();
  CoreSystem* core = CoreSystem::GetInstance();
  const HeartManager* hearts = core ? core->heartManager.get() : nullptr;
  // Without a core, heart manager or model the count cannot be read, and the ad is asked for
  // anyway.
  if (hearts && hearts->aPIData &&
      hearts->aPIData->todayHeartAdCount->Value() >= YorlaAPI::ServerConstants::heartAdRefillsPerDay) {
    // The server would refuse the refill after the whole video.
    if (Popup* p = noticePopup.get()) p->SetMessage(kNoAdsLeftToday)->Show();
    engine::Log::Info("Heart ads :: today's refills are used up; no ad played");
    return;
  }
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Error(ToString() + " :: no message hub; no advertisement can be asked for");
    return;
  }
  // Subscribed before the request below goes out, so an answer broadcast during that call is still
  // heard. First() ends the wait after one answer, even a failed one.
  compDisp.Add(hub->SubscribeForMessage(CoreMessage::WATCHING_AD_DONE)
                   .First()
                   .Subscribe([](const CoreMessageBroadcaster::MessagePair& m) {
                     auto result = std::dynamic_pointer_cast<AdResultMessageArg>(m.second);
                     // The cast also gives null for a missing argument or one of another type,
                     // which counts as not watched.
                     if (!result || !result->isSuccess) return;
                     if (auto* h = CoreMessageBroadcaster::GetInstance())
                       h->BroadcastMessage(CoreMessage::REFILL_HEARTS, nullptr);
                   }));
  hub->BroadcastMessage(CoreMessage::WATCH_AD_HEART_HOME, nullptr);
}
