#include "engine/ads/AdSdks.h"

#include "engine/ads/DesktopAdUnitSdk.h"
#include "engine/ads/DesktopPlacementSdk.h"
#include "engine/context/Context.h"

namespace engine::ads {

namespace {
/// A context's ad SDKs (its engine's).
struct Installed {
  std::unique_ptr<AdUnitSdk> adUnit;
  std::unique_ptr<PlacementSdk> placement;
};
std::unique_ptr<AdUnitSdk>& AdUnitSlot() { return Context::Here<Installed>().adUnit; }
std::unique_ptr<PlacementSdk>& PlacementSlot() { return Context::Here<Installed>().placement; }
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
