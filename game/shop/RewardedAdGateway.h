#pragma once
#include <array>
#include <functional>

#include "engine/object/Component.h"
#include "engine/object/Serializer.h"
#include "game/core/CoreMessage.h"

/// How a rewarded ad ended: watched to the end, closed early, or not shown at all.
enum class RewardedAdOutcome { EARNED, SKIPPED, FAILED };

template <>
struct engine::EnumNames<RewardedAdOutcome> {
  static constexpr std::array<const char*, 3> names = {"EARNED", "SKIPPED", "FAILED"};
};

/// What the shop needs of the ads: show one rewarded ad for a request message and say how it ended. The ad back ends
/// implement it; `done` is called once, on the main thread, at once or in a later frame.
class RewardedAdGateway : public engine::Component {
 public:
  virtual void ShowRewardedAd(CoreMessage request, std::function<void(RewardedAdOutcome)> done) = 0;
};
