#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Scene.h"

namespace engine {

class Context;
class Prefab;

/// Result of a background scene load or unload; done at the end of the frame in which it finished.
struct AsyncOperation {
  bool isDone = false;
  std::function<void()> completed;
};

/// Owns the loaded scenes and runs their components' hooks in the frame order.
class SceneManager {
 public:
  /// The manager of `context` (its engine's): Current() while that context is current.
  explicit SceneManager(Context& context);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  /// Current(); throws std::logic_error when there is none.
  static SceneManager& Instance();
  /// The manager of the current context (the running engine's), or null.
  static SceneManager* Current();

  /// Loads data/scenes/<name>.json (or a scene registered in code) at once, on top of what is loaded.
  Scene* LoadScene(std::string_view name);
  /// Queues a load; it happens in the scene phase at the end of this frame.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  /// Queues an unload; the scene's nodes are destroyed in the scene phase at the end of this frame.
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  /// Creates an empty loaded scene (tests, code-built scenes).
  Scene* CreateScene(std::string name);
  /// A code-built scene that LoadScene(name) uses instead of a data file.
  void RegisterSceneBuilder(std::string name, std::function<void(Scene&)> build);

  Scene* GetScene(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  /// Node by "Scene/path" or by a path inside any loaded scene.
  Node* FindNode(std::string_view path) const;

  Node* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& s : scenes_)
      for (auto& r : s->roots())
        if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& s : scenes_)
      for (auto& r : s->roots()) {
        auto v = r->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
      }
    return out;
  }

  /// Destroys at the end of this frame (or after `delay` seconds of game time).
  void Destroy(Node* node, float delay = 0.f);
  void Destroy(Component* component);

  /// An idle pooled instance of `prefab` (alive, inactive), taken out of the pool; null when there is none.
  Node* TakeIdle(const Prefab* prefab);
  /// Keeps `instance` (an inactive root) as an idle instance of `prefab`.
  void AddIdle(const Prefab* prefab, Node& instance);
  /// After `delay` seconds of game time, deactivates `instance` and keeps it as an idle instance of `prefab`.
  void ReturnToPool(Node* instance, const Prefab* prefab, float delay);
  /// Idle instances of `prefab` in the pool.
  int IdleCount(const Prefab* prefab) const;

  // Frame phases, called by the engine's frame loop. Each visits only its own list: the components waiting for
  // Start, and the started ones whose type overrides Update or LateUpdate. The lists are kept in scene load order
  // and hierarchy order as components are enabled and disabled, so the order is the one a walk over the scenes
  // would give, and a component enabled during a phase is visited in it when it comes after the running one.
  void RunStart();
  /// `framesDrawn` false: something draws no frame, and the hooks of the types that only change the picture are
  /// passed over.
  void RunUpdate(bool framesDrawn = true);
  void RunLateUpdate(bool framesDrawn = true);
  /// Components waiting for Start, and components in the Update and LateUpdate lists (tests, benchmarks).
  size_t listedCount(FrameHook hook) const;
  /// Delayed destroys, queued destroys, then finished scene loads and unloads.
  void EndOfFrame(float deltaTime);

  /// Runs a hook, logging what it throws with the node's and component's names.
  static void SafeCall(Component& c, const char* hook, void (Component::*fn)());

  /// Awake and OnEnable for a freshly built subtree that is active.
  void ActivateNew(Node& root);

  void UnloadAll();

 private:
  friend class Component;
  friend class Node;

  /// A listed component, with what the frame needs to pass it over without reading it.
  struct Listed {
    Component* component;
    bool onlyLooks;
  };
  /// A frame list in hierarchy order, safe to change while it is being run.
  struct HookList {
    FrameHook hook;
    std::vector<Listed> items;
    bool running = false;
    long cursor = 0;  // the item being run (-1 after the first one left); inserting or removing before it moves it
  };
  /// Puts a component that just became active and enabled on the lists it belongs on.
  void List(Component& c);
  /// Takes a component off every list (disabled, destroyed, or going).
  void Unlist(Component& c);
  /// A subtree moved under another parent: its listed components take their new places.
  void HierarchyChanged(Node& subtree);
  void Insert(HookList& list, Component& c);
  void Remove(HookList& list, Component& c);
  HookList& ListOf(FrameHook hook);
  void RunList(HookList& list, const char* name, void (Component::*fn)(), bool framesDrawn);
  /// True when `a` comes before `b` in scene load order and hierarchy order.
  bool Before(const Component& a, const Component& b) const;
  size_t SceneIndex(const Scene* s) const;
  static void UnlistSubtree(Node& n);

  void DestroyNow(Node& node);
  static void DisablePass(Component& c);
  static void DestroyPass(Component& c);
  static void ForSubtree(Node& n, void (*fn)(Component&));
  static void MarkSubtreeDead(Node& n);
  void DestroyComponentNow(Component& c);

  Context& context_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<std::pair<std::string, std::function<void(Scene&)>>> builders_;
  struct PendingOp {
    bool load;
    std::string name;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<PendingOp> pendingOps_;
  struct DelayedDestroy {
    Ref<Node> node;
    float left;
    const Prefab* pool;  // back to this prefab's pool instead of destroyed
  };
  std::vector<DelayedDestroy> delayed_;
  struct Idle {
    const Prefab* prefab;
    Ref<Node> node;
  };
  std::vector<Idle> idle_;
  // Lists swapped in while the queued destroys and scene operations run, so the queues keep their memory.
  std::vector<Ref<Node>> destroyingNodes_;
  std::vector<Ref<Component>> destroyingComponents_;
  std::vector<Ref<Node>> destroyNodes_;
  std::vector<Ref<Component>> destroyComponents_;
  HookList startQueue_{kStartHook, {}};
  HookList updates_{kUpdateHook, {}};
  HookList lateUpdates_{kLateUpdateHook, {}};
  mutable std::vector<const Node*> chainA_, chainB_;  // scratch of Before
};

}  // namespace engine
