#pragma once
#include <string>
#include <vector>

#include "engine/object/Asset.h"

namespace engine {
class Prefab;
}

namespace engine::ads {

/// How the desktop ad stand-ins behave: load times and failures, the length of a video, when it may be skipped,
/// and the overlays they draw. Read at every use, so a scenario's setAsset step takes effect on the next load or
/// show. Times are seconds of real time (ads stop game time).
class DesktopAdSettings : public Asset {
 public:
  /// Where the stand-ins look for their settings; defaults when there is no such asset.
  static constexpr const char* kAssetPath = "ads/desktop_ads";

  /// How long a load takes.
  float loadDelay = 0.5f;
  /// The next this many loads fail ("No fill"), then loads fill again. Counts down.
  int failNextLoads = 0;
  /// Every load fails.
  bool noFill = false;
  /// How long an interstitial shows before its close button appears.
  float interstitialCloseAfter = 1.5f;
  /// How long a rewarded video plays before the reward.
  float rewardedSeconds = 5;
  /// When the skip button of a video appears; a negative value: never.
  float skipAfter = 2;
  /// The viewer skips the next this many videos as soon as the skip button appears. Counts down.
  int skipNextRewarded = 0;
  /// The viewer closes every ad as soon as its close button appears (unattended runs).
  bool closeWhenDone = false;
  /// Placements of the placement SDK that are rewarded videos; any other placement shows as an interstitial.
  std::vector<std::string> rewardedPlacements{"rewardedVideo"};
  /// The overlays drawn for each kind of ad (each carries an AdOverlay). Unset: nothing is drawn, the ads still run.
  Prefab* bannerPrefab = nullptr;
  Prefab* interstitialPrefab = nullptr;
  Prefab* rewardedPrefab = nullptr;

  void Reflect(Reflector& r) override;
};

}  // namespace engine::ads
