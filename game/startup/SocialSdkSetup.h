#pragma once
#include "game/core/InitialLoadingProcess.h"

/// Start-up step of the social SDK: initialise it unless it already is, report the app's activation. A failed
/// initialisation is logged and does not stop the start-up. While the SDK's own screens cover the game, game time
/// stands still.
class SocialSdkSetup : public InitialLoadingProcess {
 public:
  void ExecuteProcess() override;
};
