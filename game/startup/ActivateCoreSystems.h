#pragma once
#include <vector>

#include "game/core/InitialLoadingProcess.h"

/// Start-up step that switches on the objects holding the long-lived managers (they start inactive), in list order.
class ActivateCoreSystems : public InitialLoadingProcess {
 public:
  /// Scene setting.
  std::vector<engine::Ref<engine::Node>> coreSystemsObjects;

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;
};
