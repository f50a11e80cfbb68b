/*
 * Stores both item choices together, the booster as a plain flag, the shield observably.
 */
#include "game/race/BallItem.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"

YORLA_TYPE(BallItem, engine::Component);

void BallItem::SetItem(bool _booster, bool _shield) {
  engine::Log::Info("Set item!");
  startBooster = _booster;
  shield.SetValue(_shield);
}
