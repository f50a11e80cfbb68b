/*
 * Records the device language in the game configuration and reports done; a missing configuration
 * is logged but does not hold up the start-up.
 */
#include "game/startup/InitializeSetup.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"

YORLA_TYPE(InitializeSetup, InitialLoadingProcess, gameConfig);

void InitializeSetup::ExecuteProcess() {
  if (gameConfig)
    gameConfig->SetSystemLanguage(engine::Platform::Device().Language());
  else
    engine::Log::Error(ToString() + " :: no gameConfig set; the device language is not recorded");
  ProcessDone();
}
