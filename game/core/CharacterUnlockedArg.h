#pragma once
#include <cstdint>

#include "game/core/CoreMessageArgument.h"

/// Sent with CHARACTER_UNLOCKED: the character whose unlock goal was reached.
class CharacterUnlockedArg : public CoreMessageArgument {
 public:
  std::int32_t unlockedCharacterId = 0;
};
