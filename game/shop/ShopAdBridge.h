#pragma once
#include "engine/object/Component.h"
#include "game/core/CoreMessageHandler.h"

class RewardedAdGateway;

/// Answers the shop's ad requests (WATCH_AD_HEART_SHOP, WATCH_AD_SHIELD_SHOP, WATCH_AD_BOOSTER_SHOP,
/// WATCH_AD_FOR_ITEM) by showing a rewarded ad and sending WATCHING_AD_DONE, successful only when it was earned.
/// Exactly one component of a scene may answer these requests.
class ShopAdBridge : public CoreMessageHandler {
 public:
  /// Scene setting; without one every request is answered as failed (logged).
  engine::Ref<RewardedAdGateway> rewardedAd;

  ShopAdBridge();
  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;
  void Reflect(engine::Reflector& r) override;
};
