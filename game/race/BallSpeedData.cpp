/*
 * Looks up the climbing cap by tier, falling back to index 0 while the core system, its tier
 * manager or the user's tier is absent.
 */
#include "game/race/BallSpeedData.h"

#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(BallSpeedData, engine::Asset, Xspeed, YaccelerationForce, YdecelerationForce, ySpeedList);

float BallSpeedData::YspeedMax() const {
  int tier = 0;
  if (auto* core = CoreSystem::GetInstance())
    if (auto* tm = core->tierManager.get())
      if (auto t = tm->userTier.Value()) tier = static_cast<int>(t->tier);
  return YspeedMaxFor(tier);
}
