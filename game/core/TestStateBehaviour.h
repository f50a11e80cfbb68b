#pragma once
#include "game/core/StateBehaviour.h"

/// Diagnostic behaviour: logs its state's enter, updates and exit, and takes transition 0 on key A, 1 on key D.
class TestStateBehaviour : public StateBehaviour {
 public:
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;
};
