#include "game/core/CoreSystem.h"

#include "engine/object/SceneManager.h"
#include "engine/object/TypeRegistry.h"
#include "engine/time/Engine.h"

namespace {
[[maybe_unused]] auto reg = engine::RegisterComponent<CoreSystem>("CoreSystem");
}

engine::Ref<CoreSystem> CoreSystem::_instance;

CoreSystem* CoreSystem::GetInstance() {
  if (CoreSystem* cs = _instance.get()) return cs;
  if (!engine::Engine::Current()) return nullptr;
  _instance.Reset(engine::SceneManager::Instance().FindObjectOfType<CoreSystem>());
  return _instance.get();
}

void CoreSystem::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("gameConfig", gameConfig);
  r("tierManager", tierManager);
  r("yorlaAPINetworkManager", yorlaAPINetworkManager);
  r("pseudoNetworkManager", pseudoNetworkManager);
}

YorlaAPI::AbstractNetworkManager* CoreSystem::networkManager() const {
  if (gameConfig && gameConfig->usePseudoNetwork) return pseudoNetworkManager.get();
  return yorlaAPINetworkManager.get();
}

void CoreSystem::Awake() { _instance.Reset(this); }
