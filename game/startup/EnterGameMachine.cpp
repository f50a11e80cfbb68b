/*
 * Hands control from the start-up to the game machine, found by path because it lives in another
 * scene.
 */
#include "game/startup/EnterGameMachine.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "game/core/FiniteStateMachine.h"
#include "game/startup/ActivateCoreSystems.h"

YORLA_TYPE(EnterGameMachine, StateBehaviour, gameMachine, activateFirst);

void EnterGameMachine::OnStateEnter() {
  // Comes before the machine starts, so its first state finds these nodes already active. They are
  // switched on even if the machine then turns out to be missing.
  ActivateCoreSystems::Activate(activateFirst, "EnterGameMachine");
  engine::Node* node = engine::SceneManager::Instance().FindNode(gameMachine);
  auto* machine = node ? node->GetComponent<FiniteStateMachine>() : nullptr;
  if (!machine) {
    engine::Log::Error("EnterGameMachine :: no game machine at \"" + gameMachine + "\"; the start-up ends here");
    return;
  }
  if (machine->isInitialized()) return;  // a second start-up (a test) must not re-enter the lobby
  engine::Log::Info("Entering the game machine");
  machine->Initialize();
}
