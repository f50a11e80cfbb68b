#pragma once
#include "engine/time/Routine.h"
#include "game/core/InitialLoadingProcess.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

namespace YorlaAPI {

/// The start-up step that prepares the server client: creates the model's properties, then activates the node of
/// the one network manager the configuration asks for (the pseudo server when gameConfig.usePseudoNetwork is set,
/// else the HTTP client), which starts it. Must follow the activation of the core managers and come before every
/// step that talks to the server. Without a CoreSystem or the chosen manager it logs an Error and never reports
/// done: the game stays on the loading screen rather than run with no server client.
class DownloadAndInitAPIModel : public InitialLoadingProcess {
 public:
  /// The manager the step chose; null until it ran.
  engine::Ref<AbstractNetworkManager> networkManager;
  /// The user model. Scene setting.
  YorlaAPIModel* aPIData = nullptr;

  void Reflect(engine::Reflector& r) override;
  void ExecuteProcess() override;

 private:
  engine::Routine Prepare();
};

}  // namespace YorlaAPI
