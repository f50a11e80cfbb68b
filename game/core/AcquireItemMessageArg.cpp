/*
 * Stores the start point and returns the argument's existing shared owner.
 */
#include "game/core/AcquireItemMessageArg.h"

std::shared_ptr<AcquireItemMessageArg> AcquireItemMessageArg::SetSource(engine::Vec3 _source) {
  source = _source;
  return shared_from_this();
}
