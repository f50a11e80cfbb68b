/*
 * Runs the scene-wired calls of an event that carries a value. Both overloads wrap the value as
 * json and share InvokeWith, which goes by the target: a component's method is looked up in the
 * type registry, a node's is matched by name.
 */
#include "engine/ui/UiEvent.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/object/SceneManager.h"
#include "engine/object/TypeRegistry.h"

namespace engine::detail {

namespace {
void InvokeWith(const SceneEvent& event, const json& value) {
  for (size_t i = 0; i < event.calls.size(); ++i) {
    const auto& c = event.calls[i];
    const json& arg = c.arg ? *c.arg : value;
    // Inside the loop, so a throw ends only its own call. One source is get<bool>() below, which
    // throws when the argument is not a boolean.
    try {
      if (c.component) {
        if (auto* m = TypeRegistry::Instance().FindMethod(c.component->TypeName(), c.method)) (*m)(*c.component, arg);
      } else if (c.node) {
        // The same node methods a plain scene event offers.
        if (c.method == "SetActive")
          c.node->SetActive(arg.get<bool>());
        else if (c.method == "Destroy")
          SceneManager::Instance().Destroy(c.node.get());
      }
    } catch (const std::exception& e) {
      Log::Error("Scene event call " + c.method + " failed: " + e.what());
    }
  }
}
}  // namespace

void InvokeWithValue(const SceneEvent& event, bool value) { InvokeWith(event, json(value)); }
void InvokeWithValue(const SceneEvent& event, const std::string& value) { InvokeWith(event, json(value)); }

}  // namespace engine::detail
