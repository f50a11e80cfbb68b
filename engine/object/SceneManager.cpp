#include <algorithm>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/SceneManager.h"

namespace engine {

namespace {
SceneManager* g_current = nullptr;
}

SceneManager::SceneManager() { g_current = this; }
SceneManager::~SceneManager() {
  UnloadAll();
  if (g_current == this) g_current = nullptr;
}

SceneManager& SceneManager::Instance() {
  if (!g_current) throw std::logic_error("no SceneManager: create an Engine first");
  return *g_current;
}

void SceneManager::SafeCall(Component& c, const char* hook, void (Component::*fn)()) {
  try {
    (c.*fn)();
  } catch (const std::exception& e) {
    Log::Error(c.ToString() + " " + hook + ": " + e.what());
  } catch (...) {
    Log::Error(c.ToString() + " " + hook + ": unknown error");
  }
}

Scene* SceneManager::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name)));
  scenes_.back()->loaded_ = true;
  return scenes_.back().get();
}

void SceneManager::RegisterSceneBuilder(std::string name, std::function<void(Scene&)> build) {
  builders_.emplace_back(std::move(name), std::move(build));
}

Scene* SceneManager::LoadScene(std::string_view name) {
  auto scene = std::make_unique<Scene>(std::string(name));
  Scene* raw = scene.get();
  auto b = std::find_if(builders_.begin(), builders_.end(), [&](auto& p) { return p.first == name; });
  if (b != builders_.end()) {
    scenes_.push_back(std::move(scene));
    raw->loaded_ = true;
    b->second(*raw);
    return raw;
  }
  // Build fully before the scene joins the loaded list, so a bad file leaves nothing half-loaded.
  Loader::BuildScene(*raw, Loader::ScenePath(name));
  scenes_.push_back(std::move(scene));
  raw->loaded_ = true;
  for (size_t i = 0; i < raw->roots_.size(); ++i) ActivateNew(*raw->roots_[i]);
  return raw;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  pendingOps_.push_back({true, std::string(name), op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  pendingOps_.push_back({false, std::string(name), op});
  return op;
}

Scene* SceneManager::GetScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name == name) return s.get();
  return nullptr;
}

Node* SceneManager::FindNode(std::string_view path) const {
  auto slash = path.find('/');
  if (slash != std::string_view::npos)
    if (Scene* s = GetScene(path.substr(0, slash)))
      if (Node* n = s->Find(path.substr(slash + 1))) return n;
  for (auto& s : scenes_)
    if (Node* n = s->Find(path)) return n;
  return nullptr;
}

namespace {
Node* FindTagIn(Node& n, std::string_view tag) {
  if (!n.activeInHierarchy() || n.destroyQueued()) return nullptr;
  if (n.tag == tag) return &n;
  for (auto& c : n.children())
    if (Node* f = FindTagIn(*c, tag)) return f;
  return nullptr;
}
}  // namespace

Node* SceneManager::FindWithTag(std::string_view tag) const {
  for (auto& s : scenes_)
    for (auto& r : s->roots())
      if (Node* f = FindTagIn(*r, tag)) return f;
  return nullptr;
}

void SceneManager::ActivateNew(Node& root) {
  if (root.scene_ && root.scene_->isLoaded() && root.activeInHierarchy()) root.PropagateActivation(true);
}

void SceneManager::Traverse(Node& n, void (*visit)(Component&)) {
  if (!n.active_ || n.destroyQueued_) return;
  for (size_t i = 0; i < n.components_.size(); ++i) {
    Component& c = *n.components_[i];
    if (c.enabled_ && !c.destroyQueued_ && n.active_) visit(c);
  }
  for (size_t i = 0; i < n.children_.size(); ++i) Traverse(*n.children_[i], visit);
}

void SceneManager::RunStart() {
  for (size_t s = 0; s < scenes_.size(); ++s)
    for (size_t r = 0; r < scenes_[s]->roots_.size(); ++r)
      Traverse(*scenes_[s]->roots_[r], [](Component& c) {
        if (c.started_) return;
        c.started_ = true;
        SafeCall(c, "Start", &Component::Start);
      });
}

void SceneManager::RunUpdate() {
  for (size_t s = 0; s < scenes_.size(); ++s)
    for (size_t r = 0; r < scenes_[s]->roots_.size(); ++r)
      Traverse(*scenes_[s]->roots_[r], [](Component& c) {
        if (c.started_) SafeCall(c, "Update", &Component::Update);
      });
}

void SceneManager::RunLateUpdate() {
  for (size_t s = 0; s < scenes_.size(); ++s)
    for (size_t r = 0; r < scenes_[s]->roots_.size(); ++r)
      Traverse(*scenes_[s]->roots_[r], [](Component& c) {
        if (c.started_) SafeCall(c, "LateUpdate", &Component::LateUpdate);
      });
}

void SceneManager::Destroy(Node* node, float delay) {
  if (!node) return;
  if (delay > 0) {
    delayed_.push_back({Ref<Node>(node), delay});
    return;
  }
  if (node->destroyQueued_) return;
  node->destroyQueued_ = true;
  destroyNodes_.push_back(Ref<Node>(node));
}

void SceneManager::Destroy(Component* c) {
  if (!c || c->destroyQueued_) return;
  c->destroyQueued_ = true;
  destroyComponents_.push_back(Ref<Component>(c));
}

// Destruction runs in passes over the whole subtree, so every OnDisable and OnDestroy still sees the rest of it alive.
void SceneManager::DisablePass(Component& c) {
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    SceneManager::SafeCall(c, "OnDisable", &Component::OnDisable);
  }
  c.StopAllRoutines();
}
void SceneManager::DestroyPass(Component& c) {
  if (c.awoken_) SceneManager::SafeCall(c, "OnDestroy", &Component::OnDestroy);
  c.DisposeAll();
}
void SceneManager::ForSubtree(Node& n, void (*fn)(Component&)) {
  for (size_t i = 0; i < n.components_.size(); ++i) fn(*n.components_[i]);
  for (size_t i = 0; i < n.children_.size(); ++i) ForSubtree(*n.children_[i], fn);
}
void SceneManager::MarkSubtreeDead(Node& n) {
  for (auto& c : n.components_) c->MarkDead();
  for (auto& ch : n.children_) MarkSubtreeDead(*ch);
  n.MarkDead();
}

void SceneManager::DestroyComponentNow(Component& c) {
  DisablePass(c);
  DestroyPass(c);
  c.MarkDead();
}

void SceneManager::DestroyNow(Node& node) {
  ForSubtree(node, DisablePass);
  ForSubtree(node, DestroyPass);
  MarkSubtreeDead(node);
}

void SceneManager::EndOfFrame(float deltaTime) {
  for (size_t i = 0; i < delayed_.size();) {
    auto& d = delayed_[i];
    d.left -= deltaTime;
    if (!d.node) {
      delayed_.erase(delayed_.begin() + i);
    } else if (d.left <= 1e-6f) {
      Node* n = d.node.get();
      delayed_.erase(delayed_.begin() + i);
      Destroy(n);
    } else {
      ++i;
    }
  }
  // Destroying may queue more (OnDestroy destroying others): loop until quiet.
  while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c) continue;
      DestroyComponentNow(*c);
      auto& list = c->node_->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    auto nodes = std::move(destroyNodes_);
    destroyNodes_.clear();
    for (auto& rn : nodes) {
      Node* n = rn.get();
      if (!n) continue;
      DestroyNow(*n);
      auto& owner = n->parent_ ? n->parent_->children_ : n->scene_->roots_;
      auto it = std::find_if(owner.begin(), owner.end(), [n](auto& p) { return p.get() == n; });
      if (it != owner.end()) owner.erase(it);  // frees the subtree
    }
  }
  auto ops = std::move(pendingOps_);
  pendingOps_.clear();
  for (auto& op : ops) {
    if (op.load) {
      try {
        LoadScene(op.name);
      } catch (const std::exception& e) {
        Log::Error(std::string("Scene load failed: ") + e.what());
      }
    } else if (Scene* s = GetScene(op.name)) {
      s->loaded_ = false;
      // Index loops: a hook may add roots (Instantiate) while the scene goes.
      for (size_t i = 0; i < s->roots_.size(); ++i) ForSubtree(*s->roots_[i], DisablePass);
      for (size_t i = 0; i < s->roots_.size(); ++i) ForSubtree(*s->roots_[i], DestroyPass);
      for (size_t i = 0; i < s->roots_.size(); ++i) MarkSubtreeDead(*s->roots_[i]);
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
      scenes_.erase(it);
    }
    op.op->isDone = true;
    if (op.op->completed) op.op->completed();
  }
}

void SceneManager::UnloadAll() {
  for (auto& s : scenes_) {
    s->loaded_ = false;
    for (auto& r : s->roots_) ForSubtree(*r, DisablePass);
  }
  for (auto& s : scenes_)
    for (auto& r : s->roots_) ForSubtree(*r, DestroyPass);
  for (auto& s : scenes_)
    for (auto& r : s->roots_) MarkSubtreeDead(*r);
  scenes_.clear();
  destroyNodes_.clear();
  destroyComponents_.clear();
  delayed_.clear();
  pendingOps_.clear();
}

}  // namespace engine
