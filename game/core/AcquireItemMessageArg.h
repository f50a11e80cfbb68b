#pragma once
#include <memory>

#include "engine/math/Math.h"
#include "game/core/CoreMessageArgument.h"

/// Sent with ACQUIRE_HEART and ACQUIRE_PEARL: the world position where the item starts flying to its counter.
class AcquireItemMessageArg : public CoreMessageArgument, public std::enable_shared_from_this<AcquireItemMessageArg> {
 public:
  /// Stores the position and hands back this same argument, so it chains on construction:
  /// `std::make_shared<AcquireItemMessageArg>()->SetSource(p)`. Call it only on an argument owned by a shared_ptr.
  std::shared_ptr<AcquireItemMessageArg> SetSource(engine::Vec3 _source);

  engine::Vec3 source{};
};
