#pragma once
#include "game/core/InitialLoadingProcess.h"

/// Start-up step that initialises the analytics SDK; done at once.
class AnalyticsSetup : public InitialLoadingProcess {
 public:
  void ExecuteProcess() override;
};
