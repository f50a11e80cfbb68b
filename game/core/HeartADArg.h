#pragma once
#include <functional>

#include "game/core/CoreMessageArgument.h"

/// Result callback of a heart ad. Reserved: nothing sends it yet.
class HeartADArg : public CoreMessageArgument {
 public:
  std::function<void(bool)> callback;
};
