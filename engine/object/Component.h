#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/object/Object.h"
#include "engine/time/RoutineOwner.h"

namespace engine {

class Node;
class Collider2D;
class Reflector;
class RoutineScheduler;
struct Routine;
namespace rx {
class Disposable;
}

/// Handle of a running routine, for StopRoutine.
using RoutineHandle = std::weak_ptr<void>;

/// The per-frame hooks a component type overrides; the frame visits a component only for those.
enum FrameHook : uint8_t {
  kStartHook = 1,
  kUpdateHook = 2,
  kLateUpdateHook = 4,
  kEveryFrameHook = kStartHook | kUpdateHook | kLateUpdateHook,
  /// Not a hook: the type's Update and LateUpdate only change what is drawn (it says `kOnlyLooks = true`), so the
  /// frame skips them while nothing draws.
  kOnlyLooksHooks = 8,
};

/// Base of every scene component. Owned by its node; reach others through Ref<T>.
///
/// Hooks and when they are called:
/// - Awake: once, when the component's node is first active in the hierarchy (right after loading or Instantiate).
/// - OnEnable / OnDisable: whenever the component becomes active-and-enabled or stops being so.
/// - Start: once, in the start phase of the first frame in which the component is active and enabled.
/// - Update: every frame while active and enabled (after physics and triggers); LateUpdate after routines and tweens.
///   Start, Update and LateUpdate run in scene load order and hierarchy order (a node's components in their order,
///   then its children depth first). Only the types that override them are visited: AddComponent and the type
///   registry know that at compile time (Make<T>); a component attached any other way is visited for all three.
///   A type whose Update and LateUpdate only change the picture (particles, trails, procedural animations) declares
///   `static constexpr bool kOnlyLooks = true;`: while nothing draws the frames those two are not called.
/// - OnDestroy: when the engine destroys the component or its node (at the end of the frame of Destroy).
/// - OnTriggerEnter2D: after the physics step, once per new contact of a trigger on this node.
class Component : public Object, public RoutineOwner {
 public:
  Component();
  ~Component() override;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D&) {}

  /// Visits the fields that scene data may set, by name. Defined by YORLA_TYPE, which visits the base's fields first.
  virtual void Reflect(Reflector&) {}

  /// The registered type name ("Ball"); set by the type registry when the component is created from data or code.
  const std::string& TypeName() const { return typeName_; }

  Node& node() const { return *node_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled and its node active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Text form used in log lines: "NodeName (TypeName)".
  std::string ToString() const;

  // Shortcuts to the node's components.
  template <class T>
  T* GetComponent() const;

  /// Starts a routine owned by this component: it runs at once up to its first wait, and ends with the component
  /// (or when the node is deactivated).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  std::string RoutineOwnerName() const override { return ToString(); }
  void OnRoutineEnded(const std::shared_ptr<void>& routine) override { StopRoutine(routine); }

  /// Subscriptions that end with this component.
  void AddDisposable(const rx::Disposable& d);

  /// The frame hooks type T overrides (found at compile time: T names its own Start, Update or LateUpdate).
  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kStartHook;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kLateUpdateHook;
    if constexpr (requires { T::kOnlyLooks; })
      if (T::kOnlyLooks) m |= kOnlyLooksHooks;
    return m;
  }
  /// Makes a T that the frame visits only for the hooks T overrides. Components made any other way are visited for
  /// every hook.
  template <class T, class... Args>
  static std::unique_ptr<T> Make(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->hooks_ = HooksOf<T>();
    return c;
  }

 private:
  friend class Node;
  friend class SceneManager;
  friend class TypeRegistry;
  friend class Loader;

  void DisposeAll();
  /// OnEnable and OnDisable, with the frame lists kept in step.
  void NotifyEnable();
  void NotifyDisable();

  Node* node_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable sent and not yet matched by OnDisable
  bool destroyQueued_ = false;
  uint8_t hooks_ = kEveryFrameHook;
  uint8_t listed_ = 0;  // the SceneManager's frame lists this component is on (FrameHook bits; Start: the queue)
  std::vector<std::shared_ptr<void>> routines_;
  std::unique_ptr<std::vector<rx::Disposable>> disposables_;
};

}  // namespace engine
