#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Event.h"

namespace engine::ads {

/// What an ad request carries: the devices that must get test ads only.
struct AdRequest {
  std::vector<std::string> testDevices;
};

/// Where a banner sits on the screen.
enum class AdPosition { Bottom, Top };

/// One ad of the ad-unit SDK. Events are raised on the main thread; handlers run in the order they were added.
class AdUnitAd {
 public:
  virtual ~AdUnitAd() = default;

  Event<> OnAdLoaded;
  /// With the reason ("No fill").
  Event<const std::string&> OnAdFailedToLoad;
  /// A full-screen ad covers the game (banners: never).
  Event<> OnAdOpening;
  /// A full-screen ad is gone again.
  Event<> OnAdClosed;
  /// A full-screen ad asked to show could not (another one is open), with the reason. Banners: never.
  Event<const std::string&> OnAdFailedToShow;

  /// Starts loading; OnAdLoaded or OnAdFailedToLoad follows later, never during the call.
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  /// Frees the ad: it shows nothing more and raises no more events.
  virtual void Destroy() = 0;
};

/// A banner: shown at its place as soon as it has loaded, unless hidden.
class BannerView : public AdUnitAd {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

/// A full-screen ad shown once between two screens.
class InterstitialAd : public AdUnitAd {
 public:
  /// Opens the loaded ad; nothing when it is not loaded, OnAdFailedToShow when another full-screen ad is open.
  virtual void Show() = 0;
};

/// A full-screen video that pays a reward when watched to the end.
class RewardedAd : public AdUnitAd {
 public:
  /// Raised when the video has played to its end, before the ad closes. A video skipped or closed before its end
  /// raises only OnAdClosed.
  Event<> OnUserEarnedReward;
  /// Opens the loaded ad; nothing when it is not loaded, OnAdFailedToShow when another full-screen ad is open.
  virtual void Show() = 0;
};

/// The ad SDK addressed by ad-unit identifiers (banner, interstitial, rewarded). Main thread only.
class AdUnitSdk {
 public:
  virtual ~AdUnitSdk() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
};

}  // namespace engine::ads
