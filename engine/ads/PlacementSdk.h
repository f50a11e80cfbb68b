#pragma once
#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

/// How a shown placement ended.
enum class ShowResult { Finished, Skipped, Failed };

/// Where the placement SDK puts its banner.
enum class BannerPosition { BottomCenter, TopCenter };

/// What a placement offers once it is ready.
class PlacementContent {
 public:
  virtual ~PlacementContent() = default;
  /// It is an ad that can be shown now.
  virtual bool IsShowable() const = 0;
  /// Shows it; `finished` (may be empty) hears how it ended, later, on the main thread.
  virtual void Show(std::function<void(ShowResult)> finished) = 0;
};

/// The ad SDK addressed by placement identifiers (rewarded videos, interstitials, banner). It loads every placement
/// by itself after Initialize and retries failed loads without being asked. Main thread only.
class PlacementSdk {
 public:
  virtual ~PlacementSdk() = default;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  /// The placement has an ad loaded.
  virtual bool IsReady(const std::string& placementId) = 0;
  /// The placement's content; null when it has none (not ready, or not initialized).
  virtual std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& placementId) = 0;
  virtual void HideBanner() = 0;
};

}  // namespace engine::ads
