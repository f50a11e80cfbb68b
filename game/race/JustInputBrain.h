/*
 * Answers every input query with a press; having no settings, it copies nothing.
 */
#pragma once
#include "game/race/BallControllerBrain.h"

/// Always presses.
class JustInputBrain : public BrainWithClone<JustInputBrain> {
 public:
  bool InputFlag() override { return true; }
  void CopyFrom(const JustInputBrain&) {}
};
