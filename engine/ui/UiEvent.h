#pragma once
#include <functional>
#include <string>

#include "engine/object/Event.h"
#include "engine/object/SceneEvent.h"
#include "engine/object/Serializer.h"

namespace engine {

namespace detail {
/// Runs the scene-wired calls of `event`, handing each call its own "arg" or, when it has none, `value`. One
/// overload for each type a ValueEvent carries.
void InvokeWithValue(const SceneEvent& event, bool value);
void InvokeWithValue(const SceneEvent& event, const std::string& value);
}  // namespace detail

/// An event that carries a value (a toggle's new state, an input field's text), wired in scene data like a
/// SceneEvent ([{"target": "ref:Settings#SettingsPopup", "method": "SetSound"}]: a call without "arg" receives the
/// value, a call with one receives that) plus listeners added in code. Scene calls run first, in data order, then the
/// code listeners in the order they were added; a call that throws is logged and the others still run.
template <class T>
class ValueEvent {
 public:
  void AddListener(const void* owner, std::function<void(const T&)> fn) { listeners_.Add(owner, std::move(fn)); }
  void RemoveListener(const void* owner) { listeners_.Remove(owner); }
  void Invoke(const T& value) {
    if (!wired.calls.empty()) detail::InvokeWithValue(wired, value);
    listeners_.Invoke(value);
  }
  size_t PersistentCount() const { return wired.calls.size(); }

  /// The calls read from scene data.
  SceneEvent wired;

 private:
  Event<const T&> listeners_;
};

template <class T>
struct Serializer<ValueEvent<T>> {
  static void Read(const json& j, ValueEvent<T>& v, LoadContext& ctx) { Serializer<SceneEvent>::Read(j, v.wired, ctx); }
};

}  // namespace engine
