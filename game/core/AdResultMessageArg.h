#pragma once
#include "game/core/CoreMessageArgument.h"

/// Outcome of a rewarded ad (WATCHING_AD_DONE): `isSuccess` only when it was watched to the end.
class AdResultMessageArg : public CoreMessageArgument {
 public:
  bool isSuccess = false;
};
