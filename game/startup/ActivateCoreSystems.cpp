/*
 * Activates the listed nodes, skipping empty references, and reports done within the same call.
 */
#include "game/startup/ActivateCoreSystems.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"

YORLA_TYPE(ActivateCoreSystems, InitialLoadingProcess, coreSystemsObjects);

void ActivateCoreSystems::ExecuteProcess() {
  for (auto& n : coreSystemsObjects)
    if (n) n->SetActive(true);
  ProcessDone();
}
