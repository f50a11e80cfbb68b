#pragma once
#include <cstdint>

#include "game/core/CoreMessageArgument.h"

/// Sent with GET_RANDOM_CHARACTER: the character drawn at random and unlocked.
class RandomCharacterUnlockArg : public CoreMessageArgument {
 public:
  std::int32_t id = 0;
};
