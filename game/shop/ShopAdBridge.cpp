/*
 * Turns an ad request into a gateway call, and the ad's outcome into a WATCHING_AD_DONE broadcast.
 * Without a gateway the failure goes out from inside HandleMessage, so a requester has to listen
 * before it sends.
 */
#include "game/shop/ShopAdBridge.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/shop/RewardedAdGateway.h"

YORLA_TYPE(ShopAdBridge, CoreMessageHandler, rewardedAd);

namespace {
void Answer(RewardedAdOutcome outcome) {
  auto result = std::make_shared<AdResultMessageArg>();
  // SKIPPED and FAILED both become false, so listeners cannot tell them apart.
  result->isSuccess = outcome == RewardedAdOutcome::EARNED;
  if (CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance())
    hub->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
}
}  // namespace

ShopAdBridge::ShopAdBridge() {
  messageCanHandle = {CoreMessage::WATCH_AD_HEART_SHOP, CoreMessage::WATCH_AD_SHIELD_SHOP,
                      CoreMessage::WATCH_AD_BOOSTER_SHOP, CoreMessage::WATCH_AD_FOR_ITEM};
}

void ShopAdBridge::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) {
  RewardedAdGateway* ad = rewardedAd.get();
  if (!ad) {
    engine::Log::Info(ToString() + " :: no rewarded ad to show; the request counts as failed");
    Answer(RewardedAdOutcome::FAILED);
    return;
  }
  // The callback captures nothing of this component, so it can still answer after the bridge is
  // gone.
  ad->ShowRewardedAd(message, [](RewardedAdOutcome outcome) { Answer(outcome); });
}
