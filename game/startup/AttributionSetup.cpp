/*
 * Gives the attribution SDK its key and app identifier before starting it, then reports done
 * without checking a result.
 */
#include "game/startup/AttributionSetup.h"

#include "engine/object/Reflect.h"
#include "engine/sdk/Sdks.h"

YORLA_TYPE(AttributionSetup, InitialLoadingProcess, devKey, appId);

void AttributionSetup::ExecuteProcess() {
  engine::AttributionSdk& sdk = engine::Sdks::Attribution();
  sdk.SetDevKey(devKey);
  sdk.SetAppId(appId);
  sdk.StartSdk(devKey);
  ProcessDone();
}
