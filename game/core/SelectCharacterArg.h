#pragma once
#include <cstdint>

#include "game/core/CoreMessageArgument.h"

/// Sent with SELECT_CHARACTER: the character the player chose.
class SelectCharacterArg : public CoreMessageArgument {
 public:
  std::int32_t selectedID = 0;
};
