#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Event.h"
#include "engine/object/Object.h"
#include "engine/object/Serializer.h"

namespace engine {

class Component;
class Node;

/// An event without arguments that scene data wires to methods of other components or nodes
/// ([{"target": "ref:Ball/Machine/Dead#State", "method": "MakeTransition", "arg": 0}]), plus listeners added in code.
/// Persistent calls run first, in data order, then the code listeners. Every component offers "SetEnabled" (bool)
/// and every node "SetActive" (bool) and "Destroy".
class SceneEvent {
 public:
  struct Call {
    Ref<Node> node;
    Ref<Component> component;
    std::string method;
    std::shared_ptr<const json> arg;  // null when the call has none
  };

  void AddListener(const void* owner, std::function<void()> fn) { listeners_.Add(owner, std::move(fn)); }
  void RemoveListener(const void* owner) { listeners_.Remove(owner); }
  void Invoke();
  size_t PersistentCount() const { return calls.size(); }

  std::vector<Call> calls;

 private:
  Event<> listeners_;
};

template <>
struct Serializer<SceneEvent> {
  static void Read(const json& j, SceneEvent& v, LoadContext& ctx);
};

}  // namespace engine
