/*
 * Lists the fields of the desktop ad settings for the reflection system, which registers the type
 * as an Asset.
 */
#include "engine/ads/DesktopAdSettings.h"

#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"

namespace engine::ads {

YORLA_TYPE(DesktopAdSettings, Asset, loadDelay, failNextLoads, noFill, interstitialCloseAfter, rewardedSeconds,
           skipAfter, skipNextRewarded, closeWhenDone, rewardedPlacements, bannerPrefab, interstitialPrefab,
           rewardedPrefab);

}  // namespace engine::ads
