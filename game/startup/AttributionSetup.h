#pragma once
#include <string>

#include "game/core/InitialLoadingProcess.h"

/// Start-up step that starts the attribution SDK; done at once.
class AttributionSetup : public InitialLoadingProcess {
 public:
  /// The SDK's developer key (22 letters) and the app's package identifier: build settings.
  std::string devKey;
  std::string appId = "com.yorla.game";

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;
};
