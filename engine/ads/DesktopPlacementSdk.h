#pragma once
#include <memory>

#include "engine/ads/PlacementSdk.h"

namespace engine::ads {

/// The placement SDK on the desktop: after Initialize every placement asked about loads by itself (after the
/// stand-in settings' delay, or failing by them, then loading again when next asked); shown placements play on the
/// canvas through the AdStage, as rewarded videos (those the settings list) or as interstitials, and report
/// Finished when closed after the end and Skipped when skipped. No network is used.
class DesktopPlacementSdk final : public PlacementSdk {
 public:
  DesktopPlacementSdk();
  ~DesktopPlacementSdk() override;

  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady(const std::string& placementId) override;
  std::shared_ptr<PlacementContent> GetPlacementContent(const std::string& placementId) override;
  void SetBannerPosition(BannerPosition position) override;
  void ShowBanner(const std::string& placementId) override;
  void HideBanner() override;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine::ads
