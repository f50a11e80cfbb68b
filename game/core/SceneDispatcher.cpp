#include "game/core/SceneDispatcher.h"

#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "game/core/Wiring.h"

YORLA_TYPE(SceneDispatcher, StateBehaviour, scenesLoadedOnStateEnter, scenesUnloadedOnStateExit);

[[maybe_unused]] const bool kWiring = Wiring::Declare<SceneDispatcher>([](const SceneDispatcher& d, Wiring& w) {
  for (const std::string& scene : d.scenesLoadedOnStateEnter) w.Opens(scene);
});

void SceneDispatcher::OnStateEnter() {
  auto& scenes = engine::SceneManager::Instance();
  for (const std::string& name : scenesLoadedOnStateEnter)
    if (!scenes.GetScene(name)) scenes.LoadScene(name);
}

void SceneDispatcher::OnStateExit() {
  // Scenes and their nodes are owned by the scene manager, so an unload frees everything the scene made; there is
  // no collector to ask for memory afterwards.
  auto& scenes = engine::SceneManager::Instance();
  for (const std::string& name : scenesUnloadedOnStateExit)
    if (scenes.GetScene(name)) scenes.UnloadSceneAsync(name);
}
