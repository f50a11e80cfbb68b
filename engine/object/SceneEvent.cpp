/*
 * Runs the calls that scene data wires to nodes and components, and builds those calls from JSON.
 * Read checks the shape of each entry, then defers its target to the load context; the callback it
 * leaves there checks that the target has the method and fills in the call's node or component.
 * Invoke goes by whichever of the two is set and passes over a call with neither.
 */
#include "engine/object/SceneEvent.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

namespace engine {

namespace {
// Methods every node offers to scene events.
bool CallNodeMethod(Node& n, const std::string& method, const json& arg) {
  if (method == "SetActive") {
    n.SetActive(arg.get<bool>());
    return true;
  }
  if (method == "Destroy") {
    SceneManager::Instance().Destroy(&n);
    return true;
  }
  return false;
}
bool IsNodeMethod(const std::string& m) { return m == "SetActive" || m == "Destroy"; }
}  // namespace

void SceneEvent::Invoke() {
  // Stands in for a missing argument. It is JSON null, so get<bool>() on it throws, and the catch
  // below logs the call and goes on to the next.
  static const json none;
  for (size_t i = 0; i < calls.size(); ++i) {
    auto& c = calls[i];
    const json& arg = c.arg ? *c.arg : none;
    try {
      if (c.component) {
        if (c.method == "SetEnabled")
          c.component->SetEnabled(arg.get<bool>());
        else if (auto* m = TypeRegistry::Instance().FindMethod(c.component->TypeName(), c.method))
          (*m)(*c.component, arg);
      } else if (c.node) {
        CallNodeMethod(*c.node, c.method, arg);
      }
    } catch (const std::exception& e) {
      Log::Error("Scene event call " + c.method + " failed: " + e.what());
    }
  }
  listeners_.Invoke();
}

void Serializer<SceneEvent>::Read(const json& j, SceneEvent& v, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected an array of calls");
  v.calls.clear();
  // Sized once, before any callback is made: each callback keeps a pointer to its element, which
  // growing the vector later would leave dangling.
  v.calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.Push('[' + std::to_string(i) + ']');
    const json& cj = j[i];
    if (!cj.is_object() || !cj.contains("target") || !cj.contains("method") || !cj["method"].is_string())
      ctx.Fail("a call needs \"target\" and \"method\"");
    for (auto& [k, _] : cj.items())
      if (k != "target" && k != "method" && k != "arg") ctx.Fail("unknown field \"" + k + "\"");
    auto* call = &v.calls[i];
    call->method = cj["method"].get<std::string>();
    // An explicit null counts as no argument.
    if (auto a = cj.find("arg"); a != cj.end() && !a->is_null()) call->arg = std::make_shared<const json>(*a);
    std::string target = cj["target"].is_string() ? cj["target"].get<std::string>() : "";
    if (target.rfind("ref:", 0) != 0) ctx.Fail("target must be \"ref:path\" or \"ref:path#Type\"");
    // "ref:Ball#State" asks for a component, "ref:Ball" for the node itself.
    bool wantsComponent = target.find('#') != std::string::npos;
    std::string method = call->method;
    ctx.DeferRef(
        target,
        [call, method, wantsComponent](Node* node, Component* comp) {
          if (wantsComponent) {
            // Checked when the reference resolves, so a wrong method name shows up then and not at
            // the first Invoke.
            if (method != "SetEnabled" && !TypeRegistry::Instance().FindMethod(comp->TypeName(), method))
              throw LoadError(comp->TypeName() + " has no method \"" + method + "\"");
            call->component.Reset(comp);
          } else {
            if (!IsNodeMethod(method)) throw LoadError("a node has no method \"" + method + "\"");
            call->node.Reset(node);
          }
        },
        wantsComponent);
    ctx.Pop();
  }
}

}  // namespace engine
