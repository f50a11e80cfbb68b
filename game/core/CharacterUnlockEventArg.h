#pragma once
#include "game/core/CoreMessageArgument.h"

/// An amount of progress towards a character's unlock goal (PLAYER_FEVER_TIME carries the fever seconds gained).
class CharacterUnlockEventArg : public CoreMessageArgument {
 public:
  CharacterUnlockEventArg() = default;
  explicit CharacterUnlockEventArg(float _counter) : counter(_counter) {}

  float counter = 0.f;
};
