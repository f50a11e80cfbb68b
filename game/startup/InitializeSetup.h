#pragma once
#include "game/core/GameConfig.h"
#include "game/core/InitialLoadingProcess.h"

/// First start-up step: records the device language in the configuration; done at once. (Our tween manager needs
/// no set-up: it recycles its tweens and drops a tween whose target is gone by design.)
class InitializeSetup : public InitialLoadingProcess {
 public:
  /// Scene setting.
  GameConfig* gameConfig = nullptr;

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;
};
