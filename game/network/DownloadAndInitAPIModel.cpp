/*
 * Runs one start-up step as a routine over several frames: the model's properties are made, the
 * chosen network manager's node is activated, and only then does the step report done.
 * PlayerPrefsProxy subscribes to those properties in its constructor, so they must exist before
 * one is built.
 */
#include "game/network/DownloadAndInitAPIModel.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"

namespace YorlaAPI {
YORLA_TYPE(DownloadAndInitAPIModel, InitialLoadingProcess, aPIData);

void DownloadAndInitAPIModel::ExecuteProcess() { StartRoutine(Prepare()); }

engine::Routine DownloadAndInitAPIModel::Prepare() {
  engine::Log::Info("Dummy loading... :: APIData");
  if (aPIData)
    aPIData->InitializeAPIData();
  else
    engine::Log::Error(ToString() + " :: no aPIData set; the model keeps the properties it had");
  co_await engine::NextFrame();

  CoreSystem* core = CoreSystem::GetInstance();
  AbstractNetworkManager* chosen = core ? core->networkManager() : nullptr;
  if (!chosen) {
    const bool pseudo = core && core->gameConfig && core->gameConfig->usePseudoNetwork;
    engine::Log::Error(
        ToString() +
        (core ? std::string(" :: CoreSystem has no ") + (pseudo ? "pseudoNetworkManager" : "yorlaAPINetworkManager")
              : std::string(" :: no CoreSystem")) +
        "; start-up stops here");
    co_return;
  }
  networkManager = chosen;
  chosen->node().SetActive(true);
  // Gives the activated node a frame before later steps may use the manager.
  co_await engine::NextFrame();
  ProcessDone();
}

}  // namespace YorlaAPI
