#pragma once
#include "engine/ads/AdUnitSdk.h"

namespace engine::ads {

/// The ad-unit SDK on the desktop: ads load after the stand-in settings' delay (or fail by them) and show on the
/// canvas through the AdStage: a banner strip, an interstitial with a close button, a rewarded video with a
/// countdown, skip and close. No network is used.
class DesktopAdUnitSdk final : public AdUnitSdk {
 public:
  void Initialize(const std::string& appId) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
};

}  // namespace engine::ads
