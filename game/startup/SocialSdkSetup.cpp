/*
 * Ends the start-up step once the social SDK has answered, whether initialisation succeeded or
 * not, so loading goes on without the SDK too.
 */
#include "game/startup/SocialSdkSetup.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/sdk/Sdks.h"
#include "engine/time/Time.h"

YORLA_TYPE(SocialSdkSetup, InitialLoadingProcess);

void SocialSdkSetup::ExecuteProcess() {
  engine::SocialSdk& sdk = engine::Sdks::Social();
  // An SDK that is already up is not initialised again; it is told of the activation and the step
  // ends at once.
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    ProcessDone();
    return;
  }
  // A phone's SDK answers later, maybe after this step is gone.
  sdk.Init(
      [self = engine::Ref<SocialSdkSetup>(this)] {
        if (!self) return;
        engine::SocialSdk& s = engine::Sdks::Social();
        if (s.IsInitialized())
          s.ActivateApp();
        else
          engine::Log::Info("Failed to Initialize the Social SDK");
        self->ProcessDone();
      },
      [](bool shown) { engine::Time::SetTimeScale(shown ? 1.f : 0.f); });
}
