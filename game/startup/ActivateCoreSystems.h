#pragma once
#include <string>
#include <vector>

#include "game/core/InitialLoadingProcess.h"

/// Start-up step that switches on the objects holding the long-lived managers (they start inactive, so nothing of
/// them runs before the consent), in list order. A scene opened without the start-up switches them on at its load
/// (CoreSystem::ActivateManagers).
class ActivateCoreSystems : public InitialLoadingProcess {
 public:
  /// The objects, as "Scene/Node/..." (they live in the core scene, so no refs). Scene setting.
  std::vector<std::string> coreSystemsObjects;

  void Reflect(engine::Reflector& r) override;
  /// Activates each object, then reports done.
  void ExecuteProcess() override;

  /// Activates the nodes at `paths` ("Scene/Node/..."), in order; a missing one is logged, naming `who`, and skipped.
  static void Activate(const std::vector<std::string>& paths, const std::string& who);
};
