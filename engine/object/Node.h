#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {

class Scene;

/// What a change of a node may have changed of the node's world transform and of what hangs below it, or of its layer
/// (bits): a parent's turn or rescale also moves its children; a layer is the node's own.
enum NodeChange : uint8_t {
  kMoved = 1,       ///< the position
  kTurned = 2,      ///< the rotation
  kRescaled = 4,    ///< the scale
  kReparented = 8,  ///< the parents: anything
  kRelayered = 16,  ///< the node's layer
};

/// Hears that a node's world transform or layer may have changed, and what of it (NodeChange bits): a transform
/// setter of the node or of one of its parents ran, the node moved under another parent, or its layer was set. Called
/// inside that setter, so it only takes note; the physics world's bodies and colliders use it to sync only what
/// changed, and only as far as needed.
class NodeWatcher {
 public:
  virtual void NodeChanged(uint8_t changes) = 0;

 protected:
  ~NodeWatcher() = default;
};

/// A scene object: name, tag, layer, active flag, transform, children and components. Owned by its scene or parent.
class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  std::string name;
  std::string tag = "Untagged";
  /// 0..31; what the node's colliders collide as.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  // Transform: local position, rotation about z in degrees, local scale. World values are derived. Every setter
  // (the local ones, the world ones, Rotate and a new parent) bumps transformVersion() and tells the watchers at or
  // below this node.
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 local);
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(Vec3 scale);
  /// All three at once, as one change: one version step and one notice of the parts that differ, none when none does.
  void SetLocalTransform(Vec3 local, float degrees, Vec3 scale);
  /// Counts the changes of this node's own local transform (not its parents').
  uint32_t transformVersion() const { return transformVersion_; }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;
  /// Maps a point from this node's local space to world space.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  /// Rotates by `degrees` about the world's forward axis.
  void Rotate(float degrees) { SetLocalRotation(localRotation_ + degrees); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  Node* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  Node* GetChild(size_t i) const { return children_.at(i).get(); }
  /// Child by a path of names joined by "/" ("Canvas/StartButton"); null when absent.
  Node* Find(std::string_view path) const;
  /// Moves this node (owned by a parent or a scene) under `newParent` (null: its scene's root), keeping its world
  /// position and rotation unless `keepWorld` is false.
  void SetParent(Node* newParent, bool keepWorld = true);
  /// Takes ownership of `child` (a node owned by nothing yet) as the last child, keeping its local transform.
  /// Activation is the caller's business (Instantiate activates; SceneManager::ActivateNew does it for others).
  Node* AddChild(std::unique_ptr<Node> child);
  /// Full path from the scene root, names joined by "/".
  std::string Path() const;
  bool CompareTag(std::string_view t) const { return tag == t; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// The first component that is a T. For a final T the type is compared, not cast: cheap enough for every frame.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if constexpr (std::is_final_v<T>) {
        if (typeid(*c) == typeid(T) && !c->destroyQueued_) return static_cast<T*>(c.get());
      } else if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) {
        return t;
      }
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
  }
  /// This node first, then its children depth first; inactive nodes only when `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// This node first, then up the parent chain.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;

  /// Adds a component made in code; it gets Awake and OnEnable at once when the node is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = Component::Make<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c, bool notify = true);

  /// Creates a child node in code (active, at the local origin).
  Node* CreateChild(std::string childName);

  bool destroyQueued() const { return destroyQueued_; }

  /// `watcher` hears of every change of this node's world transform and layer until removed (see NodeWatcher).
  void AddWatcher(NodeWatcher& watcher);
  void RemoveWatcher(NodeWatcher& watcher);

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Loader;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents(out);
    for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }
  void SetSceneRecursive(Scene* s);
  /// position().z, without the rest of position().
  float WorldZ() const;
  /// Sends Awake/OnEnable or OnDisable to the subtree after an activation change.
  void PropagateActivation(bool nowActive, bool isOrigin = false);
  void TransformChanged(uint8_t changes) {
    ++transformVersion_;
    if (watchersBelow_) NotifyMoved(changes);
  }
  void NotifyMoved(uint8_t changes);
  /// Adds `delta` to the watcher count of this node and every parent.
  void CountWatchers(int delta);

  int layer_ = 0;
  Vec3 localPosition_{};
  float localRotation_ = 0.f;
  Vec3 localScale_{1, 1, 1};
  uint32_t transformVersion_ = 0;
  uint32_t watchersBelow_ = 0;  // watchers on this node and below it
  std::vector<NodeWatcher*> watchers_;
  bool active_ = true;
  bool destroyQueued_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return node_->GetComponent<T>();
}

}  // namespace engine
