#pragma once
#include <functional>

#include "game/core/CoreMessageArgument.h"

/// Result callback of an after-game ad. Reserved: nothing sends it yet.
class AfterGameADArg : public CoreMessageArgument {
 public:
  std::function<void(bool)> callback;
};
