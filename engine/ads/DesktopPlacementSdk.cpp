/*
 * Keeps a load state for each placement and shows ads through the AdStage. Asking drives the
 * loading: Ready starts a load for an idle placement, and later calls return true once the stage
 * has answered with a fill. A content object holds no ad of its own; it checks the shared state
 * again when shown, and a successful full-screen show makes the placement idle.
 */
#include "engine/ads/DesktopPlacementSdk.h"

#include <algorithm>
#include <map>

#include "engine/ads/AdStage.h"
#include "engine/ads/DesktopAdSettings.h"
#include "engine/log/Log.h"

namespace engine::ads {

struct DesktopPlacementSdk::Impl : std::enable_shared_from_this<Impl> {
  enum class Load { Idle, Loading, Ready };
  struct Placement {
    Load load = Load::Idle;
    unsigned long epoch = 0;  // of the stage the load began in
  };
  bool initialized = false;
  BannerPosition bannerPosition = BannerPosition::BottomCenter;
  std::map<std::string, Placement> placements;

  bool Ready(const std::string& id) {
    if (!initialized) return false;
    // Creates an idle entry for an unknown id. Map references stay valid when other placements are
    // added.
    Placement& p = placements[id];
    AdStage& stage = AdStage::Instance();
    // A load of an engine that is gone never ends: start over.
    if (p.load == Load::Idle || (p.load == Load::Loading && p.epoch != stage.epoch())) {
      p.load = Load::Loading;
      std::weak_ptr<Impl> self = weak_from_this();
      stage.Load([self, id](bool filled) {
        // A failed load returns to Idle, so the next Ready call starts another. If the first load
        // fails and the second fills, a caller needs one call to start each load and a further one
        // to see true.
        if (auto impl = self.lock()) impl->placements[id].load = filled ? Load::Ready : Load::Idle;
      });
      p.epoch = stage.epoch();
    }
    return p.load == Load::Ready;
  }
};

namespace {
class DesktopContent final : public PlacementContent {
 public:
  DesktopContent(std::weak_ptr<DesktopPlacementSdk::Impl> sdk, std::string id)
      : sdk_(std::move(sdk)), id_(std::move(id)) {}

  bool IsShowable() const override {
    auto sdk = sdk_.lock();
    return sdk && sdk->Ready(id_);
  }
  void Show(std::function<void(ShowResult)> finished) override {
    auto sdk = sdk_.lock();
    // Checked again because another content object of the same placement may have used up the ad
    // since this one was handed out. The check itself can start the next load.
    if (!sdk || !sdk->Ready(id_)) {
      if (finished) finished(ShowResult::Failed);
      return;
    }
    AdStage& stage = AdStage::Instance();
    const auto& rewarded = stage.Settings().rewardedPlacements;
    const bool video = std::find(rewarded.begin(), rewarded.end(), id_) != rewarded.end();
    AdStage::Listener l;
    l.closed = [finished](AdStage::Outcome o) {
      if (finished) finished(o == AdStage::Outcome::Finished ? ShowResult::Finished : ShowResult::Skipped);
    };
    // A refused show leaves the placement Ready, so the loaded ad can be tried again.
    if (!stage.ShowFullScreen(video ? AdStage::Kind::Rewarded : AdStage::Kind::Interstitial, id_, std::move(l))) {
      if (finished) finished(ShowResult::Failed);
      return;
    }
    // Shown once; the next ad of the placement loads when it is next asked for.
    sdk->placements[id_].load = DesktopPlacementSdk::Impl::Load::Idle;
  }

 private:
  std::weak_ptr<DesktopPlacementSdk::Impl> sdk_;
  std::string id_;
};
}  // namespace

DesktopPlacementSdk::DesktopPlacementSdk() : impl_(std::make_shared<Impl>()) {}
DesktopPlacementSdk::~DesktopPlacementSdk() = default;

void DesktopPlacementSdk::Initialize(const std::string& gameId, bool testMode) {
  impl_->initialized = true;
  Log::Info("Ads :: placement SDK ready for " + gameId + (testMode ? " (test mode)" : ""));
}

bool DesktopPlacementSdk::IsReady(const std::string& placementId) { return impl_->Ready(placementId); }

std::shared_ptr<PlacementContent> DesktopPlacementSdk::GetPlacementContent(const std::string& placementId) {
  // Null while the load is pending, and this call may be the one that starts it, so callers have
  // to ask again.
  if (!impl_->Ready(placementId)) return nullptr;
  return std::make_shared<DesktopContent>(impl_, placementId);
}

// Read by the next ShowBanner; this call alone does not move a banner already on the stage.
void DesktopPlacementSdk::SetBannerPosition(BannerPosition position) { impl_->bannerPosition = position; }

void DesktopPlacementSdk::ShowBanner(const std::string& placementId) {
  if (!impl_->Ready(placementId)) {
    Log::Info("Ads :: banner " + placementId + " is not ready");
    return;
  }
  // The placement stays Ready, unlike after a full-screen show, so the banner can return after
  // HideBanner without a new load.
  AdStage::Instance().ShowBanner(placementId, impl_->bannerPosition == BannerPosition::TopCenter);
}

void DesktopPlacementSdk::HideBanner() { AdStage::Instance().HideBanner(); }

}  // namespace engine::ads
