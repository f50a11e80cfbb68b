/*
 * Looks nodes up by path across the loaded scenes and activates them, both as a start-up step and
 * as a static helper for other callers.
 */
#include "game/startup/ActivateCoreSystems.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

YORLA_TYPE(ActivateCoreSystems, InitialLoadingProcess, coreSystemsObjects);

void ActivateCoreSystems::Activate(const std::vector<std::string>& paths, const std::string& who) {
  for (const std::string& path : paths) {
    if (engine::Node* n = engine::SceneManager::Instance().FindNode(path))
      n->SetActive(true);
    else
      engine::Log::Warning(who + " :: no node \"" + path + "\" to activate");
  }
}

void ActivateCoreSystems::ExecuteProcess() {
  Activate(coreSystemsObjects, "ActivateCoreSystems");
  // Missing nodes were only logged, so the step reports done regardless.
  ProcessDone();
}
