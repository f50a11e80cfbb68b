/*
 * Keeps a tree of nodes whose world transform is worked out on demand by walking up the parents,
 * with nothing cached. Transform setters store local values and go through TransformChanged, which
 * steps the version and passes a notice down to watchers when the subtree has some. Activation
 * changes and newly attached components send Awake and enable hooks only in a loaded scene.
 * Ownership moves as unique_ptr between a scene's roots and a parent's children, and the watcher
 * counts must move with it.
 */
#include "engine/object/Node.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/object/SceneManager.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

Node::Node(std::string n) : name(std::move(n)) {}
Node::~Node() {
  // Children and components go first, so their Refs to this node still read alive in their destructors.
  children_.clear();
  components_.clear();
}

namespace {
Vec2 RotateVec(Vec2 v, float deg) {
  if (deg == 0.f) return v;  // most nodes never turn: spare them the sine and cosine
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Only x and y go through the parents' scale and rotation; z just adds up along the chain, so a
// local z of 1 under a parent at 2 gives 3.
Vec3 Node::position() const {
  if (!parent_) return localPosition_;
  Vec2 w = parent_->TransformPoint(localPosition_.xy());
  return {w.x, w.y, parent_->WorldZ() + localPosition_.z};
}

float Node::WorldZ() const { return parent_ ? parent_->WorldZ() + localPosition_.z : localPosition_.z; }

// The order is scale, turn, shift, then the parent's turn. With scale 2, rotation 90 and position
// (10, 0), the local point (1, 0) becomes (2, 0), (0, 2) and then (10, 2).
Vec2 Node::TransformPoint(Vec2 local) const {
  Vec2 p{local.x * localScale_.x, local.y * localScale_.y};
  p = RotateVec(p, localRotation_);
  p = p + localPosition_.xy();
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, from the outermost parent inwards. An axis scaled to 0 has no
// inverse and yields 0 instead of a division by zero.
Vec2 Node::InverseTransformPoint(Vec2 world) const {
  Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = p - localPosition_.xy();
  p = RotateVec(p, -localRotation_);
  return {localScale_.x != 0 ? p.x / localScale_.x : 0.f, localScale_.y != 0 ? p.y / localScale_.y : 0.f};
}

void Node::SetLocalPosition(Vec3 local) {
  localPosition_ = local;
  TransformChanged(kMoved);
}

void Node::SetLocalRotation(float degrees) {
  localRotation_ = degrees;
  TransformChanged(kTurned);
}

void Node::SetLocalScale(Vec3 scale) {
  localScale_ = scale;
  TransformChanged(kRescaled);
}

// Children are not told, since a layer is not inherited, and transformVersion_ stays as it is.
void Node::SetLayer(int layer) {
  layer_ = layer;
  for (size_t i = 0; i < watchers_.size(); ++i) watchers_[i]->NodeChanged(kRelayered);
}

void Node::SetLocalTransform(Vec3 local, float degrees, Vec3 scale) {
  // The comparison has to come before the assignments below, which overwrite the old values.
  const uint8_t changes = (local != localPosition_ ? kMoved : 0) | (degrees != localRotation_ ? kTurned : 0) |
                          (scale != localScale_ ? kRescaled : 0);
  localPosition_ = local;
  localRotation_ = degrees;
  localScale_ = scale;
  if (changes) TransformChanged(changes);
}

void Node::SetPosition(Vec3 world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  Vec2 l = parent_->InverseTransformPoint(world.xy());
  SetLocalPosition({l.x, l.y, world.z - parent_->WorldZ()});
}

// Angles are summed without wrapping: 350 under a parent at 20 reads 370.
float Node::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }
void Node::SetRotation(float worldDegrees) {
  SetLocalRotation(parent_ ? worldDegrees - parent_->rotation() : worldDegrees);
}

Vec3 Node::lossyScale() const {
  if (!parent_) return localScale_;
  Vec3 p = parent_->lossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

void Node::NotifyMoved(uint8_t changes) {
  // By index: a watcher may not add or remove watchers here, but stays safe if one does.
  for (size_t i = 0; i < watchers_.size(); ++i) watchers_[i]->NodeChanged(changes);
  // The children are looked at only when some watcher is below this node (a ball's are not).
  if (watchersBelow_ == watchers_.size()) return;
  // A parent's turn or rescale also shifts its children's origins, so kMoved is added on the way
  // down: kTurned (2) arrives as 3.
  for (auto& ch : children_)
    if (ch->watchersBelow_) ch->NotifyMoved(changes | kMoved);
}

// Keeps watchersBelow_ equal to the watchers of the whole subtree, which lets TransformChanged and
// NotifyMoved skip branches without any.
void Node::CountWatchers(int delta) {
  for (Node* n = this; n; n = n->parent_)
    n->watchersBelow_ = static_cast<uint32_t>(static_cast<int>(n->watchersBelow_) + delta);
}

void Node::AddWatcher(NodeWatcher& watcher) {
  watchers_.push_back(&watcher);
  CountWatchers(1);
}

void Node::RemoveWatcher(NodeWatcher& watcher) {
  auto it = std::find(watchers_.begin(), watchers_.end(), &watcher);
  // An unknown watcher must not lower the counts. One added twice loses a single entry per call.
  if (it == watchers_.end()) return;
  watchers_.erase(it);
  CountWatchers(-1);
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool on) {
  if (active_ == on) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy();
  active_ = on;
  if (parentActive && scene_ && scene_->isLoaded()) PropagateActivation(on, true);
}

// The origin's flag is already off when it is being deactivated, so isOrigin lets it past the
// check that stops at inactive descendants.
void Node::PropagateActivation(bool nowActive, bool isOrigin) {
  // Children under an inactive node of their own keep their state.
  if (!active_ && !isOrigin) return;
  if (nowActive) {
    for (size_t i = 0; i < components_.size(); ++i) {
      // A hook deactivated this node (a popup hiding itself when it is created): the rest of it is activated the
      // next time it becomes active.
      if (!activeInHierarchy()) return;
      Component& c = *components_[i];
      if (c.destroyQueued_) continue;
      if (!c.awoken_) {
        // Set before the call, so that a hook which toggles the node again cannot cause a second
        // Awake.
        c.awoken_ = true;
        SceneManager::SafeCall(c, "Awake", &Component::Awake);
        if (!activeInHierarchy()) return;
      }
      if (c.enabled_ && !c.enableNotified_) c.NotifyEnable();
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      // Only components that were told of enabling hear of disabling, which keeps the two paired.
      if (c.enableNotified_) c.NotifyDisable();
      // Deactivating a node ends the routines of its components.
      c.StopAllRoutines();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (nowActive && !activeInHierarchy()) return;
    children_[i]->PropagateActivation(nowActive, false);
  }
}

// An empty path returns this node. Each step takes the first live child of that name and does not
// backtrack: with two children "A", "A/B" is null if only the second has a "B".
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name == part && !c->destroyQueued_) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur);
}

void Node::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void Node::SetParent(Node* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (const Node* p = newParent; p; p = p->parent_)
    if (p == this) throw std::logic_error("SetParent: " + name + " cannot go under itself");
  if (!newParent && !scene_) throw std::logic_error("SetParent: " + name + " is in no scene to be a root of");
  // World values are read while the old parent is still attached; afterwards they could not be
  // derived.
  Vec3 wp = position();
  float wr = rotation();
  std::unique_ptr<Node> self;
  auto take = [&](std::vector<std::unique_ptr<Node>>& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == this) {
        self = std::move(*it);
        v.erase(it);
        return;
      }
  };
  if (parent_)
    take(parent_->children_);
  else if (scene_)
    take(scene_->roots_);
  // Nothing has been changed yet, so this throw leaves the tree as it was.
  if (!self) throw std::logic_error("SetParent: " + name + " belongs to nothing yet; hand it over with AddChild");
  // The old ancestors give up this subtree's watchers while parent_ still leads to them; AddChild
  // adds the count to the new chain.
  if (parent_) parent_->CountWatchers(-static_cast<int>(watchersBelow_));
  Scene* scene = scene_;
  // AddChild refuses a node that still has a parent.
  parent_ = nullptr;
  if (newParent) {
    newParent->AddChild(std::move(self));
  } else {
    scene->roots_.push_back(std::move(self));
    TransformChanged(kReparented);
  }
  // Scale is not compensated, so the world scale may change under a scaled parent.
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
  }
  if (auto* sm = SceneManager::Current()) sm->HierarchyChanged(*this);
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
  if (!child) throw std::invalid_argument("AddChild: no node");
  if (child->parent_ || child.get() == this)
    throw std::logic_error("AddChild: " + child->name + " already has a parent");
  Node* raw = child.get();
  raw->parent_ = this;
  raw->SetSceneRecursive(scene_);
  children_.push_back(std::move(child));
  // Runs on the new parent, since the child's own count already includes its subtree.
  CountWatchers(static_cast<int>(raw->watchersBelow_));
  raw->TransformChanged(kReparented);
  return raw;
}

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

Component* Node::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->TypeName() == typeName && !c->destroyQueued_) return c.get();
  return nullptr;
}

Component* Node::AttachComponent(std::unique_ptr<Component> c, bool notify) {
  c->node_ = this;
  // typeid of the dereferenced pointer gives the component's actual class, not Component.
  if (c->typeName_.empty()) c->typeName_ = TypeRegistry::Instance().NameOf(typeid(*c));
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // Without notify, or while inactive or unloaded, awoken_ stays unset and a later
  // PropagateActivation sends Awake.
  if (notify && scene_ && scene_->isLoaded() && activeInHierarchy()) {
    raw->awoken_ = true;
    SceneManager::SafeCall(*raw, "Awake", &Component::Awake);
    if (raw->enabled_ && !raw->enableNotified_) raw->NotifyEnable();
  }
  return raw;
}

Node* Node::CreateChild(std::string childName) { return AddChild(std::make_unique<Node>(std::move(childName))); }

}  // namespace engine
