/*
 * Chains an unload and a load so that the second begins when the first completes.
 */
#include "game/results/SceneSwitch.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

YORLA_TYPE(SceneSwitch, engine::Component, from, to).Method("Switch", &SceneSwitch::Switch);

void SceneSwitch::Replace(const std::string& from, const std::string& to) {
  auto& sm = engine::SceneManager::Instance();
  // With `from` not loaded there is nothing to wait for.
  if (!sm.GetScene(from)) {
    sm.LoadSceneAsync(to);
    return;
  }
  // `to` is captured by value because the callback can outlive the caller's string.
  sm.UnloadSceneAsync(from)->completed = [to] { engine::SceneManager::Instance().LoadSceneAsync(to); };
}

void SceneSwitch::Switch() {
  if (switched_) return;
  switched_ = true;
  engine::Log::Info("Scene " + from + " gives way to " + to);
  Replace(from, to);
}
