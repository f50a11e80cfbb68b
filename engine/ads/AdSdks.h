#pragma once
#include <memory>

#include "engine/ads/AdUnitSdk.h"
#include "engine/ads/PlacementSdk.h"

namespace engine::ads {

/// Where the game reaches the two ad SDKs: the current context's (its engine's). On the desktop both are stand-ins
/// that draw their ads on the canvas (see DesktopAdUnitSdk and DesktopPlacementSdk); tests may install others. Main
/// thread only.
class AdSdks {
 public:
  /// The installed ad-unit SDK; the desktop stand-in when none was installed.
  static AdUnitSdk& AdUnit();
  /// The installed placement SDK; the desktop stand-in when none was installed.
  static PlacementSdk& Placement();
  static void SetAdUnit(std::unique_ptr<AdUnitSdk> sdk);
  static void SetPlacement(std::unique_ptr<PlacementSdk> sdk);
  /// Fresh desktop stand-ins for both.
  static void Reset();
};

}  // namespace engine::ads
