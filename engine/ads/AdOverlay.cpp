/*
 * Registers AdOverlay with the engine's reflection as a Component, together with the fields that
 * refer to its parts.
 */
#include "engine/ads/AdOverlay.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ads {

YORLA_TYPE(AdOverlay, Component, caption, countdown, countdownGroup, progress, rewardNotice, skipButton, closeButton,
           strip);

}  // namespace engine::ads
