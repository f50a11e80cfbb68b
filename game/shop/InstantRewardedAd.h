#pragma once
#include "game/shop/RewardedAdGateway.h"

/// The desktop stand-in of a rewarded ad until the ad back ends are in the scene: shows nothing, and after `seconds`
/// of game time ends with `outcome`, writing "Rewarded ad stand-in :: <request> <outcome>".
class InstantRewardedAd : public RewardedAdGateway {
 public:
  RewardedAdOutcome outcome = RewardedAdOutcome::EARNED;
  float seconds = 1.f;

  void ShowRewardedAd(CoreMessage request, std::function<void(RewardedAdOutcome)> done) override;
  void Reflect(engine::Reflector& r) override;
};
