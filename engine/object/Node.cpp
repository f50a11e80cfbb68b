#include "engine/object/Node.h"

#include <cmath>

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
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vec3 Node::position() const {
  if (!parent_) return localPosition;
  Vec2 w = parent_->TransformPoint(localPosition.xy());
  return {w.x, w.y, parent_->position().z + localPosition.z};
}

Vec2 Node::TransformPoint(Vec2 local) const {
  Vec2 p{local.x * localScale.x, local.y * localScale.y};
  p = RotateVec(p, localRotation);
  p = p + localPosition.xy();
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec2 Node::InverseTransformPoint(Vec2 world) const {
  Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = p - localPosition.xy();
  p = RotateVec(p, -localRotation);
  return {localScale.x != 0 ? p.x / localScale.x : 0.f, localScale.y != 0 ? p.y / localScale.y : 0.f};
}

void Node::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition = world;
    return;
  }
  Vec2 l = parent_->InverseTransformPoint(world.xy());
  localPosition = {l.x, l.y, world.z - parent_->position().z};
}

float Node::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }
void Node::SetRotation(float worldDegrees) {
  localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

Vec3 Node::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 p = parent_->lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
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
        c.awoken_ = true;
        SceneManager::SafeCall(c, "Awake", &Component::Awake);
        if (!activeInHierarchy()) return;
      }
      if (c.enabled_ && !c.enableNotified_) {
        c.enableNotified_ = true;
        SceneManager::SafeCall(c, "OnEnable", &Component::OnEnable);
      }
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.enableNotified_) {
        c.enableNotified_ = false;
        SceneManager::SafeCall(c, "OnDisable", &Component::OnDisable);
      }
      // Deactivating a node ends the routines of its components.
      c.StopAllRoutines();
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (nowActive && !activeInHierarchy()) return;
    children_[i]->PropagateActivation(nowActive, false);
  }
}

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
  if (!self) self.reset(this);  // a node not yet owned by anything
  parent_ = newParent;
  if (newParent) {
    SetSceneRecursive(newParent->scene_);
    newParent->children_.push_back(std::move(self));
  } else if (scene_) {
    scene_->roots_.push_back(std::move(self));
  } else {
    self.release();
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
  }
}

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

Component* Node::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->TypeName() == typeName && !c->destroyQueued_) return c.get();
  return nullptr;
}

Component* Node::AttachComponent(std::unique_ptr<Component> c, bool notify) {
  c->node_ = this;
  if (c->typeName_.empty()) c->typeName_ = TypeRegistry::Instance().NameOf(typeid(*c));
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (notify && scene_ && scene_->isLoaded() && activeInHierarchy()) {
    raw->awoken_ = true;
    SceneManager::SafeCall(*raw, "Awake", &Component::Awake);
    if (raw->enabled_ && !raw->enableNotified_) {
      raw->enableNotified_ = true;
      SceneManager::SafeCall(*raw, "OnEnable", &Component::OnEnable);
    }
  }
  return raw;
}

Node* Node::CreateChild(std::string childName) {
  auto n = std::make_unique<Node>(std::move(childName));
  n->parent_ = this;
  n->scene_ = scene_;
  Node* raw = n.get();
  children_.push_back(std::move(n));
  return raw;
}

}  // namespace engine
