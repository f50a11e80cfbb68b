#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdUnitSdk.h"
#include "game/core/CoreMessageHandler.h"

namespace YorlaAPI {
class YorlaAPIModel;
}

/// The ad-unit back end: the banner at the bottom, the interstitial on the return to the lobby (RETURN_TO_LOBBY
/// must be in messageCanHandle), and the RewardedAdBehaviours on the same object. While the player has bought the
/// removal of ads, no banner and no interstitial shows; rewarded ads stay. Failed loads are requested again 3 s
/// later, without limit.
class AdUnitAdManager : public CoreMessageHandler {
 public:
  /// Seconds before a failed load is requested again.
  static constexpr double kRetrySeconds = 3;

  /// For adRemoved. Scene setting.
  YorlaAPI::YorlaAPIModel* apiModel = nullptr;
  /// Settings.
  std::string appId;
  std::string adUnitID_banner;
  std::string adUnitID_interstitial;
  /// Device ids that get test ads, carried by every request.
  std::vector<std::string> testDevices;

  /// The current banner and interstitial (null until requested).
  std::shared_ptr<engine::ads::BannerView> bannerView;
  std::shared_ptr<engine::ads::InterstitialAd> interstitial;

  /// A banner at the bottom for adUnitID_banner, unless ads are removed.
  void RequestBanner();
  /// A fresh interstitial: game time stops while it is open, and the next one is requested when it closes.
  void RequestInterstitial();
  /// An ad request that carries every test device.
  engine::ads::AdRequest BuildRequest() const;
  /// On the return to the lobby: shows the loaded interstitial; when none is loaded, requests one and shows nothing.
  /// Nothing while ads are removed.
  void ShowInterstitial();

  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;
  void Reflect(engine::Reflector& r) override;
  /// Initializes the SDK, requests the banner and the interstitial, initializes the rewarded ads on this object and
  /// follows adRemoved, sampled once a frame (later changes hide or
  /// show the banner).
  void Start() override;
  void OnDestroy() override;

 private:
  bool AdRemoved() const;
  void Later(void (AdUnitAdManager::*request)());
};
