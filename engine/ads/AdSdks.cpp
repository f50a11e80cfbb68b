#include "engine/ads/AdSdks.h"

#include "engine/ads/DesktopAdUnitSdk.h"
#include "engine/ads/DesktopPlacementSdk.h"

namespace engine::ads {

namespace {
// A function-local static, so the slot exists whenever it is first asked for.
std::unique_ptr<AdUnitSdk>& AdUnitSlot() {
  static std::unique_ptr<AdUnitSdk> sdk;
  return sdk;
}
std::unique_ptr<PlacementSdk>& PlacementSlot() {
  static std::unique_ptr<PlacementSdk> sdk;
  return sdk;
}
}  // namespace

AdUnitSdk& AdSdks::AdUnit() {
  if (!AdUnitSlot()) AdUnitSlot() = std::make_unique<DesktopAdUnitSdk>();
  return *AdUnitSlot();
}

PlacementSdk& AdSdks::Placement() {
  if (!PlacementSlot()) PlacementSlot() = std::make_unique<DesktopPlacementSdk>();
  return *PlacementSlot();
}

void AdSdks::SetAdUnit(std::unique_ptr<AdUnitSdk> sdk) { AdUnitSlot() = std::move(sdk); }
void AdSdks::SetPlacement(std::unique_ptr<PlacementSdk> sdk) { PlacementSlot() = std::move(sdk); }

void AdSdks::Reset() {
  AdUnitSlot() = std::make_unique<DesktopAdUnitSdk>();
  PlacementSlot() = std::make_unique<DesktopPlacementSdk>();
}

}  // namespace engine::ads
