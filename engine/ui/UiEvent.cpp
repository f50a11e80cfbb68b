#include "engine/ui/UiEvent.h"

#include "engine/log/Log.h"
#include "engine/object/SceneManager.h"

namespace engine::detail {

void InvokeWithValue(const SceneEvent& event, const json& value) {
  for (size_t i = 0; i < event.calls.size(); ++i) {
    const auto& c = event.calls[i];
    const json& arg = c.arg.is_null() ? value : c.arg;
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

}  // namespace engine::detail
