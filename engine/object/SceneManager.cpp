/*
 * Keeps the loaded scenes, calls their components' frame hooks and carries out destruction and
 * scene changes. List puts a component on sorted hook lists: first the start queue, then, once
 * RunStart has started it, the update lists. Destroy just marks and queues; EndOfFrame counts down
 * delays, drains the destroy queues and last runs the pending loads and unloads. Each hook list
 * holds its own cursor, so hooks can add or remove components while the list is being run.
 */
#include "engine/object/SceneManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Loader.h"

namespace engine {

namespace {
struct CurrentScenes {
  SceneManager* manager = nullptr;
};
}  // namespace

SceneManager::SceneManager(Context& context) : context_(context) {
  context_.Get<CurrentScenes>().manager = this;
  for (HookList* l : {&startQueue_, &updates_, &lateUpdates_}) l->items.reserve(256);
  // Frames that destroy, return effects to their pools or spawn them allocate nothing for the bookkeeping.
  delayed_.reserve(64);
  idle_.reserve(64);
  destroyNodes_.reserve(64);
  destroyingNodes_.reserve(64);
  destroyComponents_.reserve(16);
  destroyingComponents_.reserve(16);
  chainA_.reserve(32);
  chainB_.reserve(32);
}

SceneManager* SceneManager::Current() { return Context::Here<CurrentScenes>().manager; }
SceneManager::~SceneManager() {
  // Runs before the context entry is cleared, so hooks called by the unload can still reach this
  // manager through it.
  UnloadAll();
  auto& current = context_.Get<CurrentScenes>();
  // Another manager made for the same context may have taken the entry over; that one must stay.
  if (current.manager == this) current.manager = nullptr;
}

SceneManager& SceneManager::Instance() {
  SceneManager* current = Current();
  if (!current) throw std::logic_error("no SceneManager: create an Engine first");
  return *current;
}

// Exceptions end here, so one failing hook does not keep the components after it from running.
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

// The first builder registered under a name wins, and it goes before a data file of that name.
void SceneManager::RegisterSceneBuilder(std::string name, std::function<void(Scene&)> build) {
  builders_.emplace_back(std::move(name), std::move(build));
}

Scene* SceneManager::LoadScene(std::string_view name) {
  auto scene = std::make_unique<Scene>(std::string(name));
  Scene* raw = scene.get();
  auto b = std::find_if(builders_.begin(), builders_.end(), [&](auto& p) { return p.first == name; });
  if (b != builders_.end()) {
    // Unlike a file scene, a code-built one joins the list first: the builder can find it by name,
    // and ActivateNew accepts its nodes.
    scenes_.push_back(std::move(scene));
    raw->loaded_ = true;
    b->second(*raw);
    return raw;
  }
  // Build fully before the scene joins the loaded list, so a bad file leaves nothing half-loaded.
  Loader::BuildScene(*raw, Loader::ScenePath(name));
  scenes_.push_back(std::move(scene));
  raw->loaded_ = true;
  // Has to follow loaded_ = true, because ActivateNew ignores roots of a scene that is not loaded.
  for (size_t i = 0; i < raw->roots_.size(); ++i) ActivateNew(*raw->roots_[i]);
  return raw;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  // Nothing is loaded here; EndOfFrame takes the queue in the order of the requests.
  pendingOps_.push_back({true, std::string(name), op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  pendingOps_.push_back({false, std::string(name), op});
  return op;
}

// Names need not be unique: the scene loaded first is returned.
Scene* SceneManager::GetScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name == name) return s.get();
  return nullptr;
}

Node* SceneManager::FindNode(std::string_view path) const {
  // "Canvas/StartButton" is first tried as node "StartButton" in a scene "Canvas". If that finds
  // nothing, the whole path is looked up in each scene in load order.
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
  // Ends the search for the whole branch, so nodes below an inactive or dying one are not found
  // either.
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
  // Does nothing for a node without a loaded scene or under an inactive parent.
  if (root.scene_ && root.scene_->isLoaded() && root.activeInHierarchy()) root.PropagateActivation(true);
}

// Frame lists ------------------------------------------------------------------------------------------------------

size_t SceneManager::SceneIndex(const Scene* s) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].get() == s) return i;
  // An unknown scene gets an index past the end and so sorts after the loaded ones.
  return scenes_.size();
}

bool SceneManager::Before(const Component& a, const Component& b) const {
  // A component never comes before itself; the binary search in Insert needs a strict order.
  if (&a == &b) return false;
  const Node* na = a.node_;
  const Node* nb = b.node_;
  if (na == nb) {
    for (auto& c : na->components_) {
      if (c.get() == &a) return true;
      if (c.get() == &b) return false;
    }
    return false;
  }
  // Each chain runs from the node up to its root, so the root is at the back. The vectors are
  // members so that their memory is reused between comparisons.
  chainA_.clear();
  chainB_.clear();
  for (const Node* n = na; n; n = n->parent_) chainA_.push_back(n);
  for (const Node* n = nb; n; n = n->parent_) chainB_.push_back(n);
  const Node* ra = chainA_.back();
  const Node* rb = chainB_.back();
  if (ra != rb) {
    if (ra->scene_ != rb->scene_) return SceneIndex(ra->scene_) < SceneIndex(rb->scene_);
    if (!ra->scene_) return false;
    for (auto& r : ra->scene_->roots_) {
      if (r.get() == ra) return true;
      if (r.get() == rb) return false;
    }
    return false;
  }
  // Down from the shared root to the deepest shared node.
  size_t ia = chainA_.size() - 1, ib = chainB_.size() - 1;
  // For Root/A/B and Root/A/C the chains are [B, A, Root] and [C, A, Root]. Both indexes start at
  // 2, move to 1 because A is shared, and stop there because B and C differ. The order of B and C
  // among A's children then decides.
  while (ia > 0 && ib > 0 && chainA_[ia - 1] == chainB_[ib - 1]) {
    --ia;
    --ib;
  }
  if (ia == 0) return true;  // a's node holds b's: a node's components come before its children's
  if (ib == 0) return false;
  const Node* ca = chainA_[ia - 1];
  const Node* cb = chainB_[ib - 1];
  for (auto& ch : chainA_[ia]->children_) {
    if (ch.get() == ca) return true;
    if (ch.get() == cb) return false;
  }
  return false;
}

SceneManager::HookList& SceneManager::ListOf(FrameHook hook) {
  return hook == kStartHook ? startQueue_ : hook == kUpdateHook ? updates_ : lateUpdates_;
}

void SceneManager::Insert(HookList& list, Component& c) {
  // listed_ holds one bit per list, so listing a component twice leaves a single entry.
  if (c.listed_ & list.hook) return;
  auto& v = list.items;
  size_t at = v.size();
  // Most components arrive in hierarchy order (a scene or a prefab activated top down): try the end first.
  if (!v.empty() && !Before(*v.back().component, c))
    at = static_cast<size_t>(
        std::upper_bound(v.begin(), v.end(), &c,
                         [this](Component* x, const Listed& y) { return Before(*x, *y.component); }) -
        v.begin());
  // The flag is copied into the entry so that RunList can pass the component over without touching
  // its memory.
  v.insert(v.begin() + static_cast<long>(at), Listed{&c, (c.hooks_ & kOnlyLooksHooks) != 0});
  c.listed_ |= list.hook;
  // Keeps the cursor on the running item. With the cursor at 3, an insert at 1 pushes that item to
  // 4 and the cursor follows; an insert at 4 leaves the cursor alone and is visited in this same
  // run.
  if (list.running && static_cast<long>(at) <= list.cursor) ++list.cursor;
}

void SceneManager::Remove(HookList& list, Component& c) {
  if (!(c.listed_ & list.hook)) return;
  c.listed_ &= static_cast<uint8_t>(~list.hook);
  auto& v = list.items;
  auto it = std::find_if(v.begin(), v.end(), [&c](const Listed& l) { return l.component == &c; });
  if (it == v.end()) return;
  size_t at = static_cast<size_t>(it - v.begin());
  v.erase(it);
  // The running item going (or one before it) moves the cursor back, so the next item is not skipped.
  if (list.running && static_cast<long>(at) <= list.cursor) --list.cursor;
}

void SceneManager::List(Component& c) {
  if (c.destroyQueued_) return;
  // A queued ancestor counts too: enabling something inside a dying subtree must not bring its
  // frame hooks back.
  for (const Node* n = c.node_; n; n = n->parent_)
    if (n->destroyQueued_) return;
  // Until it has started, a component can wait only in the start queue, which keeps Update and
  // LateUpdate from running before Start. RunStart calls List again afterwards.
  if (!c.started_) {
    if (c.hooks_ & kEveryFrameHook) Insert(startQueue_, c);
    return;
  }
  if (c.hooks_ & kUpdateHook) Insert(updates_, c);
  if (c.hooks_ & kLateUpdateHook) Insert(lateUpdates_, c);
}

void SceneManager::Unlist(Component& c) {
  if (!c.listed_) return;
  for (HookList* l : {&startQueue_, &updates_, &lateUpdates_}) Remove(*l, c);
}

void SceneManager::UnlistSubtree(Node& n) {
  // Static, and callable with no current manager; there are then no lists to leave.
  SceneManager* sm = Current();
  if (!sm) return;
  for (auto& c : n.components_) sm->Unlist(*c);
  for (auto& ch : n.children_) UnlistSubtree(*ch);
}

void SceneManager::HierarchyChanged(Node& subtree) {
  std::vector<Component*> moved;
  auto collect = [&](auto& self, Node& n) -> void {
    for (auto& c : n.components_)
      if (c->listed_) moved.push_back(c.get());
    for (auto& ch : n.children_) self(self, *ch);
  };
  collect(collect, subtree);
  for (Component* c : moved) {
    // Unlist clears these bits, so they are saved first to put the component back on exactly the
    // lists it was on.
    uint8_t was = c->listed_;
    Unlist(*c);
    for (HookList* l : {&startQueue_, &updates_, &lateUpdates_})
      if (was & l->hook) Insert(*l, *c);
  }
}

size_t SceneManager::listedCount(FrameHook hook) const {
  return const_cast<SceneManager*>(this)->ListOf(hook).items.size();
}

void SceneManager::RunList(HookList& list, const char* name, void (Component::*fn)(), bool framesDrawn) {
  list.running = true;
  for (list.cursor = 0; list.cursor < static_cast<long>(list.items.size()); ++list.cursor) {
    // A look passed over is not even looked at.
    const Listed& l = list.items[static_cast<size_t>(list.cursor)];
    // The entry must not be read after the call: a hook can insert into the list and move its
    // storage.
    if (framesDrawn || !l.onlyLooks) SafeCall(*l.component, name, fn);
  }
  list.running = false;
}

void SceneManager::RunStart() {
  HookList& q = startQueue_;
  q.running = true;
  for (q.cursor = 0; q.cursor < static_cast<long>(q.items.size()); ++q.cursor) {
    // Refers to the component itself, not to its list entry, so it stays valid when Remove erases
    // the entry.
    Component& c = *q.items[static_cast<size_t>(q.cursor)].component;
    Remove(q, c);  // moves the cursor back one: the loop's step lands on the next waiting component
    // Set before Start runs, so that a component listed again from within its own Start goes to
    // the update lists and not back to this queue.
    c.started_ = true;
    if (c.hooks_ & kStartHook) SafeCall(c, "Start", &Component::Start);
    // Start may have disabled the component, so the flag is read after the call.
    if (c.enableNotified_) List(c);
  }
  q.running = false;
}

void SceneManager::RunUpdate(bool framesDrawn) { RunList(updates_, "Update", &Component::Update, framesDrawn); }

void SceneManager::RunLateUpdate(bool framesDrawn) {
  RunList(lateUpdates_, "LateUpdate", &Component::LateUpdate, framesDrawn);
}

void SceneManager::Destroy(Node* node, float delay) {
  if (!node) return;
  // Until the delay has run out the node is not marked and keeps its frame hooks.
  if (delay > 0) {
    delayed_.push_back({Ref<Node>(node), delay, nullptr});
    return;
  }
  // A second request for the same node is ignored, so it is queued once.
  if (node->destroyQueued_) return;
  node->destroyQueued_ = true;
  UnlistSubtree(*node);  // no more frame hooks for it; it goes at the end of the frame
  destroyNodes_.push_back(Ref<Node>(node));
}

void SceneManager::Destroy(Component* c) {
  if (!c || c->destroyQueued_) return;
  c->destroyQueued_ = true;
  Unlist(*c);
  destroyComponents_.push_back(Ref<Component>(c));
}

Node* SceneManager::TakeIdle(const Prefab* prefab) {
  // Searches from the newest entry back. A matching entry is erased before its node is checked, so
  // dead or unusable ones drop out of the pool along the way.
  for (size_t i = idle_.size(); i-- > 0;) {
    if (idle_[i].prefab != prefab) continue;
    Node* n = idle_[i].node.get();
    idle_.erase(idle_.begin() + static_cast<long>(i));
    if (n && !n->destroyQueued_ && n->scene_ && n->scene_->isLoaded()) return n;
  }
  return nullptr;
}

void SceneManager::AddIdle(const Prefab* prefab, Node& instance) { idle_.push_back({prefab, Ref<Node>(&instance)}); }

void SceneManager::ReturnToPool(Node* instance, const Prefab* prefab, float delay) {
  if (!instance) return;
  // Even a delay of zero waits for EndOfFrame; the prefab pointer marks the entry as a return to
  // the pool, not a destroy.
  delayed_.push_back({Ref<Node>(instance), delay, prefab});
}

int SceneManager::IdleCount(const Prefab* prefab) const {
  int n = 0;
  // Entries whose node has gone stay in the list until TakeIdle meets them, so they are left out
  // of the count.
  for (auto& i : idle_) n += i.prefab == prefab && i.node;
  return n;
}

// Destruction runs in passes over the whole subtree, so every OnDisable and OnDestroy still sees the rest of it alive.
void SceneManager::DisablePass(Component& c) {
  if (c.enableNotified_) c.NotifyDisable();
  c.StopAllRoutines();
}
void SceneManager::DestroyPass(Component& c) {
  // A component that never awoke gets no OnDestroy, but what it holds is disposed of all the same.
  if (c.awoken_) SceneManager::SafeCall(c, "OnDestroy", &Component::OnDestroy);
  c.DisposeAll();
}
void SceneManager::ForSubtree(Node& n, void (*fn)(Component&)) {
  // Index loops, because a hook may add components or children and so move the vector's storage.
  for (size_t i = 0; i < n.components_.size(); ++i) fn(*n.components_[i]);
  for (size_t i = 0; i < n.children_.size(); ++i) ForSubtree(*n.children_[i], fn);
}
void SceneManager::MarkSubtreeDead(Node& n) {
  for (auto& c : n.components_) c->MarkDead();
  for (auto& ch : n.children_) MarkSubtreeDead(*ch);
  n.MarkDead();
}

// The same three steps as DestroyNow, for one component: disable, destroy, mark dead. Freeing it
// is left to EndOfFrame.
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
  // The index advances only when an entry stays, since erasing one moves the next into its place.
  // With 0.05 left and frames of 0.016 the rest is 0.034, 0.018, 0.002, then below zero, so the
  // entry fires in the fourth frame.
  for (size_t i = 0; i < delayed_.size();) {
    auto& d = delayed_[i];
    d.left -= deltaTime;
    if (!d.node) {
      delayed_.erase(delayed_.begin() + i);
    } else if (d.left <= 1e-6f) {
      // Copied out first: the erase invalidates d.
      Node* n = d.node.get();
      const Prefab* pool = d.pool;
      delayed_.erase(delayed_.begin() + i);
      if (!pool) {
        // Called without a delay, so the node joins the queue that the loop below drains in this
        // same frame.
        Destroy(n);
      } else if (!n->destroyQueued_) {
        n->SetActive(false);
        AddIdle(pool, *n);
      }
    } else {
      ++i;
    }
  }
  // Destroying may queue more (OnDestroy destroying others): loop until quiet.
  while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
    auto& comps = destroyingComponents_;
    // Hooks that call Destroy now add to the emptied queue, not to the vector being walked; the
    // outer loop picks those up in its next pass.
    comps.swap(destroyComponents_);
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c) continue;
      DestroyComponentNow(*c);
      auto& list = c->node_->components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    comps.clear();
    auto& nodes = destroyingNodes_;
    nodes.swap(destroyNodes_);
    for (auto& rn : nodes) {
      Node* n = rn.get();
      // The node may already have gone with an ancestor destroyed earlier in this pass.
      if (!n) continue;
      DestroyNow(*n);
      auto& owner = n->parent_ ? n->parent_->children_ : n->scene_->roots_;
      auto it = std::find_if(owner.begin(), owner.end(), [n](auto& p) { return p.get() == n; });
      if (it != owner.end()) owner.erase(it);  // frees the subtree
    }
    nodes.clear();
  }
  if (pendingOps_.empty()) return;
  // Taken out as a batch, so an operation queued by a hook or a completed callback waits for the
  // next EndOfFrame.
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
      // Cleared before the hooks run, so that ActivateNew leaves alone whatever they add to the
      // dying scene.
      s->loaded_ = false;
      // Index loops: a hook may add roots (Instantiate) while the scene goes.
      for (size_t i = 0; i < s->roots_.size(); ++i) ForSubtree(*s->roots_[i], DisablePass);
      for (size_t i = 0; i < s->roots_.size(); ++i) ForSubtree(*s->roots_[i], DestroyPass);
      for (size_t i = 0; i < s->roots_.size(); ++i) MarkSubtreeDead(*s->roots_[i]);
      auto it = std::find_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
      scenes_.erase(it);
    }
    // Means handled, not successful: it is also set when the load threw or no scene had the name.
    // A callback that needs the scene has to look it up.
    op.op->isDone = true;
    if (op.op->completed) op.op->completed();
  }
}

// Each pass covers all scenes before the next begins, so an OnDestroy can still reach objects in
// the other scenes.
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
  for (HookList* l : {&startQueue_, &updates_, &lateUpdates_}) {
    for (const Listed& i : l->items) i.component->listed_ = 0;
    l->items.clear();
  }
  // Whatever was still queued is dropped: pending operations never become done and their callbacks
  // do not run.
  destroyNodes_.clear();
  destroyComponents_.clear();
  delayed_.clear();
  idle_.clear();
  pendingOps_.clear();
}

}  // namespace engine
