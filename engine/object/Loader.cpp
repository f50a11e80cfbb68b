/*
 * Turns JSON files under the data folder into assets, prefabs and scenes, and puts prefab copies
 * into running scenes. BuildNode recurses over the node objects, and each component reads its own
 * fields through a Reflector. References to nodes are queued in the LoadContext and resolved once
 * the tree they point into stands. The data folder and the loaded assets belong to the current
 * Context, while parsed files and prefabs are kept for the whole process under their full file
 * names.
 */
#include "engine/object/Loader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Folders.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"

namespace engine {

namespace {
// The folder set for one Context; an empty `dir` counts as not set.
struct DataFolder {
  std::string dir;
};
}  // namespace

std::string DataDir() {
  if (auto* set = Context::Current().Find<DataFolder>(); set && !set->dir.empty()) return set->dir;
  return ProgramFolder("data", "YORLA_DATA");
}

// Set the folder before loading assets: those already loaded in this context are found by their
// path alone, whatever folder they came from.
void SetDataDir(std::string dir) { Context::Here<DataFolder>().dir = std::move(dir); }

namespace {
/// Why a type named in data cannot be made: unknown, or registered only as a base.
std::string UnknownType(const char* what, const std::string& type) {
  const auto* e = TypeRegistry::Instance().Find(type);
  if (e && !e->make) return std::string(what) + " \"" + type + "\" is abstract: name a type derived from it";
  return std::string("unknown ") + what + " \"" + type + "\"";
}
}  // namespace

// ---- LoadContext -----------------------------------------------------------------------------------------------

std::string LoadContext::Where() const {
  // Parts are joined with dots, except an index, which sticks to the part before it: "Door.Lock",
  // "codes" and "[2]" give "Door.Lock.codes[2]".
  std::string w;
  for (auto& p : path_) {
    if (!w.empty() && p[0] != '[') w += '.';
    w += p;
  }
  return w;
}

// Always throws, and callers count on that: they go on to use the value they have just checked.
void LoadContext::Fail(const std::string& message) const {
  std::string w = Where();
  throw LoadError(file_ + ": " + (w.empty() ? "" : w + ": ") + message);
}

// The place in the data is written down now, because by the time the reference is resolved the
// path has moved on.
void LoadContext::DeferRef(std::string text, std::function<void(Node*, Component*)> assign, bool wantsComponent) {
  pending_.push_back({std::move(text), Where(), std::move(assign), wantsComponent});
}

// Runs after the whole tree is built, so a reference may name a node that comes later in the file.
// Paths are looked up from `root` when it is given, else in `scene`.
void LoadContext::ResolveRefs(Scene* scene, Node* root) {
  // The list is emptied before any work, so a reference that fails leaves nothing queued behind
  // it.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& p : pending) {
    // Drops the four characters of "ref:". "ref:Door#Lock" then splits into path "Door" and type
    // "Lock", while "ref:Door" leaves the type empty.
    std::string body = p.text.substr(4);
    auto hash = body.find('#');
    std::string path = body.substr(0, hash);
    std::string type = hash == std::string::npos ? "" : body.substr(hash + 1);
    auto fail = [&](const std::string& msg) { throw LoadError(file_ + ": " + p.where + ": " + p.text + ": " + msg); };
    Node* node = nullptr;
    // Inside a prefab an empty path means the prefab's root itself.
    if (root)
      node = path.empty() ? root : root->Find(path);
    else if (scene)
      node = scene->Find(path);
    if (!node) fail("no node \"" + path + "\"");
    Component* comp = nullptr;
    if (p.wantsComponent) {
      if (type.empty()) fail("name the component type after '#'");
      // The first component that is of the type or derives from it wins, in the order the node
      // holds them.
      for (auto& c : node->components())
        if (TypeRegistry::Instance().IsA(c->TypeName(), type)) {
          comp = c.get();
          break;
        }
      if (!comp) fail("no " + type + " on \"" + path + "\"");
    } else if (!type.empty()) {
      fail("this field takes a node, not a component");
    }
    // A LoadError from the assignment is raised again with the file, the field and the reference
    // text in front.
    try {
      p.assign(node, comp);
    } catch (const LoadError& e) {
      fail(e.what());
    }
  }
}

// Call it after Reflect and the Allow calls: a key that none of them asked for is taken as a
// misspelling and fails the load.
void Reflector::Finish() const {
  for (auto& [k, _] : obj_.items()) {
    bool known = false;
    for (auto u : used_)
      if (u == k) {
        known = true;
        break;
      }
    if (!known) ctx_.Fail("unknown field \"" + k + "\"");
  }
}

// Takes hex text or an array of numbers. "#ff8000" gives 1, 128/255 (about 0.5), 0 and an alpha of
// 1; two more digits set the alpha.
void Serializer<Color>::Read(const json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) ctx.Fail("expected \"#rrggbb\" or \"#rrggbbaa\"");
    if (s[0] != '#') ctx.Fail("expected \"#rrggbb\"");
    auto hex = [&](size_t i) {
      try {
        size_t used = 0;
        int val = std::stoi(s.substr(i, 2), &used, 16);
        // stoi stops at the first character it can't use, so "1g" yields 1 with `used` at 1. The
        // LoadError thrown here is a runtime_error, so the handler below, meant for stoi's own
        // exceptions, doesn't catch it.
        if (used != 2) ctx.Fail("bad colour digits");
        return val / 255.f;
      } catch (const std::logic_error&) {
        ctx.Fail("bad colour digits");
      }
    };
    v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
    return;
  }
  // Set before the numbers are read, so three numbers give an opaque colour instead of keeping the
  // old alpha.
  v.a = 1;
  detail::ReadFloats<Color>(j, &v.r, 4, 3, ctx);
}

// ---- Assets --------------------------------------------------------------------------------------------------

AssetDatabase& AssetDatabase::Instance() { return Context::Here<AssetDatabase>(); }

// Takes ownership. The returned pointer stays good while the list grows, since the list holds
// owning pointers and not the assets themselves.
Asset* AssetDatabase::Add(std::string path, std::unique_ptr<Asset> asset) {
  asset->assetPath = path;
  Asset* raw = asset.get();
  items_.push_back({std::move(path), std::move(asset)});
  return raw;
}

// Each path is read once per context; later calls get the same object.
Asset* AssetDatabase::Load(std::string_view path) {
  for (auto& i : items_)
    if (i.path == path) return i.asset.get();
  // `loading_` holds the paths still being read further up the call stack. Meeting one again means
  // a circle, such as a naming b and b naming a, which would otherwise recurse without end.
  for (auto& l : loading_)
    if (l == path) throw LoadError("asset " + std::string(path) + " refers to itself");
  std::string file = DataDir() + "/assets/" + std::string(path) + ".json";
  const json& j = Loader::ReadDataFile(file);
  LoadContext ctx(file);
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) ctx.Fail("an asset needs a \"type\"");
  auto asset = TypeRegistry::Instance().CreateAsset(j["type"].get<std::string>());
  if (!asset) ctx.Fail(UnknownType("asset type", j["type"].get<std::string>()));
  loading_.emplace_back(path);
  try {
    Reflector r(j, ctx);
    r.Allow("type");
    asset->Reflect(r);
    r.Finish();
  } catch (...) {
    // The path must come off on failure too, or the next attempt to load this asset would be
    // reported as a circle.
    loading_.pop_back();
    throw;
  }
  loading_.pop_back();
  // Added only once its fields have been read, so a broken asset is never handed out. Assets
  // loaded while reading it are already in the list and come before it.
  Asset* raw = Add(std::string(path), std::move(asset));
  if (enableOnLoad_) raw->OnEnable();
  return raw;
}

std::vector<Asset*> AssetDatabase::Loaded() const {
  std::vector<Asset*> out;
  for (auto& item : items_) out.push_back(item.asset.get());
  return out;
}

// ---- Prefabs and scenes ----------------------------------------------------------------------------------------

namespace {
/// Parsed prefab files by full file name, for the whole program run.
std::map<std::string, std::unique_ptr<Prefab>, std::less<>>& Prefabs() {
  // Never destroyed: pools name their prefab by address, and may outlive static destruction order.
  static auto* p = new std::map<std::string, std::unique_ptr<Prefab>, std::less<>>();
  return *p;
}
// Each level of children adds one and each prefab reference adds another, so a prefab that holds
// itself as a child goes two deeper each round until depth 25 fails.
constexpr int kMaxPrefabDepth = 24;
}  // namespace

// Null is a valid value and clears the pointer. Otherwise the seven characters of "prefab:" are
// cut off and the rest is the path under the prefabs folder.
void Serializer<Prefab*>::Read(const json& j, Prefab*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string() || j.get<std::string>().rfind("prefab:", 0) != 0) ctx.Fail("expected \"prefab:path\"");
  try {
    v = Loader::GetPrefab(j.get<std::string>().substr(7));
  } catch (const LoadError& e) {
    // Wrapped again so that the message also names the file and field that asked for the prefab.
    ctx.Fail(e.what());
  }
}

std::string Loader::ScenePath(std::string_view name) { return DataDir() + "/scenes/" + std::string(name) + ".json"; }

json Loader::ReadJsonFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw LoadError(file + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return json::parse(ss.str());
  } catch (const json::parse_error& e) {
    throw LoadError(file + ": malformed JSON: " + e.what());
  }
}

// The reference stays valid for the rest of the run, as a std::map doesn't move its entries. A
// file changed on disk after its first read is not read again.
const json& Loader::ReadDataFile(const std::string& file) {
  // Never destroyed, like the prefabs.
  static auto* files = new std::map<std::string, json, std::less<>>();
  auto it = files->find(file);
  // A file that fails to read throws before anything is stored, so the next call tries it afresh.
  if (it == files->end()) it = files->emplace(file, ReadJsonFile(file)).first;
  return it->second;
}

// Callers may keep the pointer: prefabs are stored once per file and not removed here.
Prefab* Loader::GetPrefab(std::string_view path) {
  std::string file = DataDir() + "/prefabs/" + std::string(path) + ".json";
  auto& p = Prefabs();
  auto it = p.find(file);
  if (it != p.end()) return it->second.get();
  auto prefab = std::make_unique<Prefab>();
  prefab->path = std::string(path);
  prefab->data = ReadJsonFile(file);
  if (!prefab->data.is_object()) throw LoadError(file + ": a prefab is one node object");
  return p.emplace(std::move(file), std::move(prefab)).first->second.get();
}

// Sets only the fields that are present. The others keep what the node has: the defaults for a new
// node, the prefab's values for an instance.
void Loader::ApplyNodeFields(Node& n, const json& j, LoadContext& ctx, bool isInstance) {
  static const char* known[] = {"name",  "tag",        "layer",    "active", "position", "rotation",
                                "scale", "components", "children", "prefab", "overrides"};
  for (auto& [k, _] : j.items()) {
    bool ok = false;
    for (auto* kk : known) ok |= k == kk;
    // "components", "children" and "overrides" pass this check but are read by the callers.
    if (!ok || (!isInstance && (k == "prefab" || k == "overrides"))) ctx.Fail("unknown node field \"" + k + "\"");
  }
  ctx.Push(n.name);
  if (j.contains("name")) Serializer<std::string>::Read(j["name"], n.name, ctx);
  if (j.contains("tag")) Serializer<std::string>::Read(j["tag"], n.tag, ctx);
  if (j.contains("layer")) {
    Serializer<int>::Read(j["layer"], n.layer_, ctx);
    if (n.layer_ < 0 || n.layer_ > 31) ctx.Fail("layer must be 0 to 31");
  }
  // Written straight to the field, as the tree is still being built and gets activated later as a
  // whole.
  if (j.contains("active")) Serializer<bool>::Read(j["active"], n.active_, ctx);
  if (j.contains("position")) {
    // Starts from the current value, so an axis the data leaves out is kept.
    Vec3 p = n.localPosition();
    Serializer<Vec3>::Read(j["position"], p, ctx);
    n.SetLocalPosition(p);
  }
  if (j.contains("rotation")) {
    float r = n.localRotation();
    Serializer<float>::Read(j["rotation"], r, ctx);
    n.SetLocalRotation(r);
  }
  if (j.contains("scale")) {
    // A single number scales all axes: 2 gives (2, 2, 2), while [2, 3] gives (2, 3, 1).
    if (j["scale"].is_number()) {
      float s = j["scale"].get<float>();
      n.SetLocalScale({s, s, s});
    } else {
      Vec3 scale = n.localScale();
      Serializer<Vec3>::Read(j["scale"], scale, ctx);
      if (j["scale"].size() == 2) scale.z = 1;  // a 2D scale leaves depth unscaled
      n.SetLocalScale(scale);
    }
  }
  ctx.Pop();
}

void Loader::AddComponents(Node& n, const json& arr, LoadContext& ctx) {
  if (!arr.is_array()) ctx.Fail("\"components\" must be an array");
  for (size_t i = 0; i < arr.size(); ++i) {
    const json& cj = arr[i];
    ctx.Push(n.name + ".components[" + std::to_string(i) + "]");
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) ctx.Fail("a component needs a \"type\"");
    std::string type = cj["type"].get<std::string>();
    auto comp = TypeRegistry::Instance().CreateComponent(type);
    if (!comp) ctx.Fail(UnknownType("type", type));
    // The type is known from here on, so messages say "Door.Lock" instead of "Door.components[0]".
    ctx.Pop();
    ctx.Push(n.name + "." + type);
    if (cj.contains("enabled")) {
      bool en = true;
      Serializer<bool>::Read(cj["enabled"], en, ctx);
      comp->enabled_ = en;
    }
    // Attached before its fields are read, so Reflect runs on a component that already belongs to
    // its node. The node owns it now, hence the raw pointer.
    Component* raw = n.AttachComponent(std::move(comp), false);
    Reflector r(cj, ctx);
    r.Allow("type");
    r.Allow("enabled");
    raw->Reflect(r);
    r.Finish();
    ctx.Pop();
  }
}

void Loader::AddChildren(Node& n, const json& arr, LoadContext& ctx, int depth) {
  if (!arr.is_array()) ctx.Fail("\"children\" must be an array");
  for (auto& cj : arr) n.AddChild(BuildNode(cj, ctx, depth + 1));
}

// An object with "prefab" is an instance: the whole object goes to BuildPrefab, which applies its
// settings on top of the prefab's tree.
std::unique_ptr<Node> Loader::BuildNode(const json& j, LoadContext& ctx, int depth) {
  if (depth > kMaxPrefabDepth) ctx.Fail("nodes nested too deep (a prefab that contains itself?)");
  if (!j.is_object()) ctx.Fail("a node must be an object");
  if (j.contains("prefab")) {
    if (!j["prefab"].is_string()) ctx.Fail("\"prefab\" must be a path");
    Prefab* p = nullptr;
    try {
      p = GetPrefab(j["prefab"].get<std::string>());
    } catch (const LoadError& e) {
      ctx.Fail(e.what());
    }
    return BuildPrefab(*p, &ctx, &j, depth + 1);
  }
  auto n = std::make_unique<Node>("Node");
  // Comes first, so that the labels AddComponents makes from the name carry the one given in the
  // data.
  ApplyNodeFields(*n, j, ctx, false);
  if (j.contains("components")) AddComponents(*n, j["components"], ctx);
  if (j.contains("children")) AddChildren(*n, j["children"], ctx, depth);
  return n;
}

// `outer` and `instance` go together: with an instance, `outer` must not be null. Without one, the
// result is the plain prefab with its own references resolved.
std::unique_ptr<Node> Loader::BuildPrefab(const Prefab& prefab, LoadContext* outer, const json* instance, int depth) {
  LoadContext own(DataDir() + "/prefabs/" + prefab.path + ".json");
  if (outer) own.checkOnly = outer->checkOnly;
  auto root = BuildNode(prefab.data, own, depth);
  // Done before the instance can rename nodes or add children, so the prefab's paths meet the tree
  // its own file describes.
  own.ResolveRefs(nullptr, root.get());
  if (!instance) return root;
  LoadContext& ctx = *outer;
  // Instance settings are read in the outer file's context, so their refs point into that file.
  ApplyNodeFields(*root, *instance, ctx, true);
  if (instance->contains("overrides")) {
    const json& ov = (*instance)["overrides"];
    if (!ov.is_array()) ctx.Fail("\"overrides\" must be an array");
    for (size_t i = 0; i < ov.size(); ++i) {
      const json& o = ov[i];
      ctx.Push(root->name + ".overrides[" + std::to_string(i) + "]");
      if (!o.is_object() || !o.contains("type") || !o["type"].is_string())
        ctx.Fail("an override needs \"type\" (and \"path\" below the prefab root)");
      std::string path = o.value("path", std::string());
      // An override without a path is for the prefab's root.
      Node* target = path.empty() ? root.get() : root->Find(path);
      if (!target) ctx.Fail("no node \"" + path + "\" in prefab " + prefab.path);
      Component* comp = target->GetComponentByTypeName(o["type"].get<std::string>());
      if (!comp) ctx.Fail("no " + o["type"].get<std::string>() + " on \"" + path + "\"");
      Reflector r(o, ctx);
      r.Allow("type");
      r.Allow("path");
      if (o.contains("enabled")) {
        r.Allow("enabled");
        comp->enabled_ = o["enabled"].get<bool>();
      }
      // Reflect runs a second time on a component the prefab has already filled, now over the
      // override's object.
      comp->Reflect(r);
      r.Finish();
      ctx.Pop();
    }
  }
  // Added after the overrides, which therefore reach what the prefab brings and not what this
  // instance adds.
  if (instance->contains("components")) AddComponents(*root, (*instance)["components"], ctx);
  if (instance->contains("children")) AddChildren(*root, (*instance)["children"], ctx, depth);
  return root;
}

// References are resolved after the last root is added, so they may cross from one root to
// another. If something fails on the way, the roots added so far remain in `scene`.
void Loader::BuildScene(Scene& scene, const std::string& file, bool checkOnly) {
  const json& j = ReadDataFile(file);
  LoadContext ctx(file);
  ctx.checkOnly = checkOnly;
  if (!j.is_object() || !j.contains("nodes") || !j["nodes"].is_array()) ctx.Fail("a scene needs \"nodes\": [...]");
  for (auto& [k, _] : j.items())
    if (k != "nodes") ctx.Fail("unknown scene field \"" + k + "\"");
  for (auto& nj : j["nodes"]) scene.AddRoot(BuildNode(nj, ctx, 0));
  ctx.ResolveRefs(&scene, nullptr);
}

namespace {
/// The newest scene that is still loaded (never one being unloaded), made when there is none.
Scene& NewestLoadedScene(SceneManager& sm) {
  for (auto it = sm.scenes().rbegin(); it != sm.scenes().rend(); ++it)
    if ((*it)->isLoaded()) return **it;
  return *sm.CreateScene("Runtime");
}
}  // namespace

// Clears the woken and started marks through the whole subtree, so a pooled node can go through
// both again.
void Loader::Renew(Node& n) {
  for (auto& c : n.components()) {
    c->awoken_ = false;
    c->started_ = false;
  }
  for (auto& ch : n.children()) Renew(*ch);
}

// Throws on a null prefab. Without a parent the copy becomes a root of the newest loaded scene.
Node* Instantiate(const Prefab* prefab, Vec3 position, float rotation, Node* parent) {
  if (!prefab) throw std::out_of_range("Instantiate: no prefab");
  auto root = Loader::BuildPrefab(*prefab);
  Node* raw = root.get();
  auto& sm = SceneManager::Instance();
  if (parent)
    parent->AddChild(std::move(root));
  else
    NewestLoadedScene(sm).AddRoot(std::move(root));
  // Placed after it is attached and before it is activated, so its components wake in their final
  // place.
  raw->SetPosition(position);
  raw->SetRotation(rotation);
  sm.ActivateNew(*raw);
  return raw;
}

// Reuses an idle copy when there is one. Nothing rereads the prefab's data then, so fields changed
// during the last use stay changed unless the components reset them.
Node* SpawnPooled(const Prefab* prefab, Vec3 position, float seconds) {
  if (!prefab) throw std::out_of_range("SpawnPooled: no prefab");
  auto& sm = SceneManager::Instance();
  Node* n = sm.TakeIdle(prefab);
  if (!n) {
    n = Instantiate(prefab, position);
  } else {
    // Must come before SetActive, so the marks are already clear when the node is switched on.
    Loader::Renew(*n);
    n->SetPosition(position);
    n->SetRotation(0.f);
    n->SetActive(true);
  }
  sm.ReturnToPool(n, prefab, seconds);
  return n;
}

// `count` is a target, not an addition: with 3 idle copies and a count of 5 it makes 2, and with 5
// or more it makes none. A null prefab is ignored here, unlike when spawning.
void WarmPool(const Prefab* prefab, int count) {
  if (!prefab) return;
  auto& sm = SceneManager::Instance();
  for (int i = sm.IdleCount(prefab); i < count; ++i) {
    Node* n = NewestLoadedScene(sm).AddRoot(Loader::BuildPrefab(*prefab));
    // Woken once, so that what its components make when they wake (particle pools) is made now, then put to sleep.
    sm.ActivateNew(*n);
    n->SetActive(false);
    sm.AddIdle(prefab, *n);
  }
}

}  // namespace engine
