#pragma once
#include <functional>

#include "game/core/CoreMessageArgument.h"

/// Sent with USE_HEART: the heart manager calls `callback` exactly once, true when a heart was spent.
class UseHeartArgument : public CoreMessageArgument {
 public:
  std::function<void(bool)> callback;
};
