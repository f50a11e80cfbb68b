/*
 * Simulates banners, interstitials and rewarded videos on top of the AdStage. LoadAd hands the
 * stage a callback that ends in Loaded, which sets the loaded flag and raises the matching event;
 * a later Show needs that flag. Callbacks hold weak pointers and check the destroyed flag, so a
 * late answer neither keeps an ad alive nor reaches a destroyed one. Each ad must be owned by a
 * shared_ptr, as the Create methods arrange.
 */
#include "engine/ads/DesktopAdUnitSdk.h"

#include "engine/ads/AdStage.h"
#include "engine/log/Log.h"

namespace engine::ads {

namespace {

/// Loading, shared by the three kinds: one simulated load at a time, events only while not destroyed.
template <class Base>
class DesktopAd : public Base, public std::enable_shared_from_this<DesktopAd<Base>> {
 public:
  explicit DesktopAd(std::string unit) : unit_(std::move(unit)) {}

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    std::weak_ptr<DesktopAd> self = this->shared_from_this();
    AdStage::Instance().Load([self](bool filled) {
      if (auto ad = self.lock(); ad && !ad->destroyed_) ad->Loaded(filled);
    });
  }
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  void Destroy() override {
    destroyed_ = true;
    loaded_ = false;
  }

 protected:
  virtual void Loaded(bool filled) {
    // Set before the event, so a handler of OnAdLoaded can already show the ad. A failed reload
    // also clears an earlier fill.
    loaded_ = filled;
    if (filled)
      this->OnAdLoaded.Invoke();
    else
      this->OnAdFailedToLoad.Invoke("No fill");
  }
  /// A listener that forwards to this ad's events while it is not destroyed.
  template <class F>
  auto Guarded(F f) {
    std::weak_ptr<DesktopAd> self = this->shared_from_this();
    return [self, f](auto&&... args) {
      // The locked pointer keeps the ad alive until the handler returns, even if the handler drops
      // the last outside reference.
      if (auto ad = self.lock(); ad && !ad->destroyed_) f(static_cast<DesktopAd&>(*ad), args...);
    };
  }

  std::string unit_;
  bool loaded_ = false;
  bool destroyed_ = false;
};

class DesktopBanner final : public DesktopAd<BannerView> {
 public:
  DesktopBanner(std::string unit, AdPosition position) : DesktopAd(std::move(unit)), position_(position) {}
  void Show() override {
    hidden_ = false;
    Put();
  }
  void Hide() override {
    hidden_ = true;
    // A banner that never reached the stage must not take down the stage's banner, which may
    // belong to another ad.
    if (shown_) AdStage::Instance().HideBanner();
    shown_ = false;
  }
  void Destroy() override {
    Hide();
    DesktopAd::Destroy();
  }

 private:
  void Loaded(bool filled) override {
    DesktopAd::Loaded(filled);
    // Comes after the event, so a handler that calls Hide keeps the banner off the screen. After a
    // failed load Put does nothing.
    Put();
  }
  void Put() {
    if (!IsLoaded() || hidden_) return;
    AdStage::Instance().ShowBanner(unit_, position_ == AdPosition::Top);
    shown_ = true;
  }
  AdPosition position_;
  bool hidden_ = false;
  bool shown_ = false;
};

/// Interstitials and rewarded videos: full-screen, shown once.
template <class Base, AdStage::Kind kind>
class DesktopFullScreen final : public DesktopAd<Base> {
 public:
  using DesktopAd<Base>::DesktopAd;
  void Show() override {
    if (!this->IsLoaded()) {
      Log::Info("Ads :: " + this->unit_ + " is not loaded");
      return;
    }
    AdStage::Listener l;
    l.opened = this->Guarded([](DesktopAd<Base>& ad) { ad.OnAdOpening.Invoke(); });
    if constexpr (kind == AdStage::Kind::Rewarded)
      l.rewarded = this->Guarded([](DesktopAd<Base>& ad) { static_cast<Base&>(ad).OnUserEarnedReward.Invoke(); });
    l.closed = this->Guarded([](DesktopAd<Base>& ad, AdStage::Outcome) { ad.OnAdClosed.Invoke(); });
    // Cleared before the stage is asked, so a handler running during the call sees the ad as used
    // up. A refusal sets it again, and the same ad can be shown later without another load.
    this->loaded_ = false;
    if (!AdStage::Instance().ShowFullScreen(kind, this->unit_, std::move(l))) {
      this->loaded_ = true;
      Log::Info("Ads :: " + this->unit_ + " not shown: another ad is open");
      this->OnAdFailedToShow.Invoke("another ad is open");
    }
  }
};

}  // namespace

void DesktopAdUnitSdk::Initialize(const std::string& appId) { Log::Info("Ads :: ad-unit SDK ready for " + appId); }

std::shared_ptr<BannerView> DesktopAdUnitSdk::CreateBanner(const std::string& adUnitId, AdPosition position) {
  return std::make_shared<DesktopBanner>(adUnitId, position);
}

std::shared_ptr<InterstitialAd> DesktopAdUnitSdk::CreateInterstitial(const std::string& adUnitId) {
  return std::make_shared<DesktopFullScreen<InterstitialAd, AdStage::Kind::Interstitial>>(adUnitId);
}

std::shared_ptr<RewardedAd> DesktopAdUnitSdk::CreateRewarded(const std::string& adUnitId) {
  return std::make_shared<DesktopFullScreen<RewardedAd, AdStage::Kind::Rewarded>>(adUnitId);
}

}  // namespace engine::ads
