/*
 * Starts the analytics SDK and reports done without looking at any result.
 */
#include "game/startup/AnalyticsSetup.h"

#include "engine/object/Reflect.h"
#include "engine/sdk/Sdks.h"

YORLA_TYPE(AnalyticsSetup, InitialLoadingProcess);

void AnalyticsSetup::ExecuteProcess() {
  engine::Sdks::Analytics().Initialize();
  ProcessDone();
}
