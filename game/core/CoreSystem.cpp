/*
 * Finds the one live locator and picks the server client through it. Awake fills the static cache
 * and a lookup searches the loaded scenes only when that cache is empty. The cache is a Ref, so a
 * destroyed locator reads as null and the next call searches again.
 */
#include "game/core/CoreSystem.h"

#include "engine/loop/Engine.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

YORLA_TYPE(CoreSystem, engine::Component, gameConfig, tierManager, yorlaAPINetworkManager, pseudoNetworkManager,
           backbuttonManager, eventPopupQueue, heartManager, shopManager, leaderboardManager, managers);

engine::Ref<CoreSystem> CoreSystem::_instance;

CoreSystem* CoreSystem::GetInstance() {
  if (CoreSystem* cs = _instance.get()) return cs;
  if (!engine::Engine::Current()) return nullptr;
  _instance.Reset(engine::SceneManager::Instance().FindObjectOfType<CoreSystem>());
  return _instance.get();
}

YorlaAPI::AbstractNetworkManager* CoreSystem::networkManager() const {
  // A missing gameConfig also selects yorlaAPINetworkManager.
  if (gameConfig && gameConfig->usePseudoNetwork) return pseudoNetworkManager.get();
  return yorlaAPINetworkManager.get();
}

void CoreSystem::ActivateManagers() {
  if (engine::Node* n = managers.get()) n->SetActive(true);
}

void CoreSystem::Awake() { _instance.Reset(this); }
