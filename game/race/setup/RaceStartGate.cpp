/*
 * Initializes the race machine at once unless both a message hub and a `GameLoader` exist; then
 * the first done message does it.
 */
#include "game/race/setup/RaceStartGate.h"

#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/FiniteStateMachine.h"
#include "game/race/setup/GameLoader.h"

YORLA_TYPE(RaceStartGate, engine::Component, raceMachine);

void RaceStartGate::Start() {
  if (!raceMachine) return;
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub || !engine::SceneManager::Instance().FindObjectOfType<GameLoader>(true)) {
    raceMachine->Initialize();
    return;
  }
  // The callback holds the machine by a reference that turns null with it, so a late message does
  // nothing.
  engine::Ref<FiniteStateMachine> machine = raceMachine;
  hub->SubscribeForMessage(CoreMessage::GAME_LOADING_DONE)
      .First()
      .Subscribe([machine](const auto&) {
        if (machine) machine->Initialize();
      })
      .AddTo(this);
}
