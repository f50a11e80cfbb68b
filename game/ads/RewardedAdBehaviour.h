#pragma once
#include <memory>
#include <string>

#include "engine/ads/AdUnitSdk.h"
#include "game/core/CoreMessageHandler.h"

class AdUnitAdManager;

/// One rewarded placement of the ad-unit back end, on the manager's object: every message of messageCanHandle shows
/// its ad and answers callbackEvent with an AdResultMessageArg once per request: isSuccess true when the video was
/// watched to its end, false when it was skipped or closed before, could not be shown, or no ad was loaded ("Cannot
/// load AD!", at once). The waiting side always hears back, so its button never stays dead.
class RewardedAdBehaviour : public CoreMessageHandler {
 public:
  /// The ad unit. Setting.
  std::string unitID;
  /// The current loaded or loading ad.
  std::shared_ptr<engine::ads::RewardedAd> rewradedAd;
  /// The answer message. Setting.
  CoreMessage callbackEvent = CoreMessage::WATCHING_AD_DONE;
  /// Its manager, for building requests.
  engine::Ref<AdUnitAdManager> myManager;

  /// Called by the manager when it starts: keeps it and loads the first ad.
  void Initialize(AdUnitAdManager* manager);
  /// A fresh ad: the next one is requested when it closes, a failed load again 3 s later.
  void RequestRewardedAd();
  /// Shows the loaded ad, or answers false with "Cannot load AD!" and requests a new one.
  void ShowRewardedAd();
  /// Writes "Send callback event" and sends callbackEvent with `isSuccess` through the sender on this object.
  void SendCallbackEvent(bool isSuccess);

  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;
  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

 private:
  /// The one answer of the ad on screen: the reward, else its close or a failed show.
  void Answer(bool rewarded);
  bool showing_ = false;
};
