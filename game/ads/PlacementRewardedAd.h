#pragma once
#include <string>

#include "engine/ads/PlacementSdk.h"
#include "engine/object/Component.h"
#include "game/core/CoreMessage.h"

namespace engine {
struct Routine;
}

/// One rewarded placement of the placement back end: each invokingMessage shows it as soon as it is ready, and how
/// it ended answers WATCHING_AD_DONE with an AdResultMessageArg (isSuccess only when watched to the end).
class PlacementRewardedAd : public engine::Component {
 public:
  /// Seconds between two readiness tests.
  static constexpr double kPollSeconds = 0.25;

  /// Settings.
  std::string placementID;
  CoreMessage invokingMessage = CoreMessage::WATCH_AD_HEART_HOME;

  /// Stops a pending show and starts a new one: the placement is tested now and every 0.25 s until it is ready, then
  /// its content is shown when it is a showable ad.
  void ShowRewardedAd();
  /// Answers WATCHING_AD_DONE: true exactly when `result` is Finished.
  void AdFinished(engine::ads::ShowResult result);

  void Reflect(engine::Reflector& r) override;
  /// Subscribes to invokingMessage.
  void Start() override;

 private:
  engine::Routine WaitAndShow();
  engine::RoutineHandle showRoutine_;
};
