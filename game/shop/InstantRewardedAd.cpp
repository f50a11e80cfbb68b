/*
 * Reports a preset outcome through a delayed callback on the frame scheduler.
 */
#include "game/shop/InstantRewardedAd.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameScheduler.h"

YORLA_TYPE(InstantRewardedAd, RewardedAdGateway, outcome, seconds);

void InstantRewardedAd::ShowRewardedAd(CoreMessage request, std::function<void(RewardedAdOutcome)> done) {
  // Copied when the ad is requested, so a later change of the setting does not alter a pending
  // request, and the delayed callback needs nothing from this object.
  const RewardedAdOutcome result = outcome;
  const std::string line = std::string("Rewarded ad stand-in :: ") + engine::EnumNames<CoreMessage>::names[static_cast<int>(request)] +
                           " " + engine::EnumNames<RewardedAdOutcome>::names[static_cast<int>(result)];
  engine::rx::FrameScheduler::Instance().After(seconds, [line, result, done = std::move(done)] {
    engine::Log::Info(line);
    if (done) done(result);
  });
}
