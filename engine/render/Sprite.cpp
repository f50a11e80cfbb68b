/*
 * Turns art manifests into sprites that are found by name and loads their images on first use. A
 * catalog shared by the whole process keeps one table of sprites per art directory, while each
 * context has its own directory setting and its own list of names already warned about. A lookup
 * goes from the context's directory to that directory's table, reading the manifest if it is the
 * first one. Pixels are read later, when surface() is first called, and the serializer resolves
 * saved references through the same lookup.
 */
#include "engine/render/Sprite.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Folders.h"
#include "engine/object/Reflect.h"

namespace engine {

/// Every sprite of an art directory's manifest, read once per program run: a memo of the manifest's contents (the art
/// does not change while the game runs), shared by every engine, so a `Sprite*` never dangles.
class SpriteCatalog {
 public:
  static SpriteCatalog& Instance() {
    // Never destroyed: sprites are handed out as plain pointers for the whole run.
    static auto* c = new SpriteCatalog();
    return *c;
  }

  // The map holds each sprite through a unique_ptr, so the returned pointer stays good as tables
  // are added. Null means the name is unknown.
  Sprite* Find(const std::string& dir, std::string_view name) {
    auto& sprites = Manifest(dir);
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second.get();
  }

  Sprite* White() {
    if (!white_) {
      white_.reset(new Sprite());
      white_->name_ = "builtin/white";
      white_->pixelsPerUnit_ = 1.f;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
      if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
      // With the surface set here, surface() returns it at once and looks for no file.
      white_->surface_ = s;
    }
    return white_.get();
  }

 private:
  using Sprites = std::map<std::string, std::unique_ptr<Sprite>, std::less<>>;

  Sprites& Manifest(const std::string& dir) {
    auto it = manifests_.find(dir);
    if (it != manifests_.end()) return it->second;
    // The table is entered before it is read, so a missing or broken manifest leaves an empty one
    // behind and is neither read nor warned about again.
    Sprites& sprites = manifests_[dir];
    Read(dir, sprites);
    return sprites;
  }

  void Read(const std::string& dir, Sprites& sprites) {
    const std::string path = dir + "/manifest.json";
    std::ifstream in(path);
    if (!in) {
      Log::Warning("No art manifest at " + path + ": no sprites are known");
      return;
    }
    json j;
    try {
      in >> j;
    } catch (const std::exception& e) {
      Log::Warning("Art manifest " + path + " is unreadable: " + e.what());
      return;
    }
    float defaultPpu = 100.f;
    // Three layouts are taken: a bare array, an object with a "sprites" member, or an object whose
    // keys are the sprite names. In the last, members that are not objects, such as pixelsPerUnit,
    // are passed over.
    const json* list = &j;
    if (j.is_object()) {
      if (auto p = j.find("pixelsPerUnit"); p != j.end() && p->is_number()) defaultPpu = p->get<float>();
      if (auto s = j.find("sprites"); s != j.end()) list = &*s;
    }
    if (list->is_array()) {
      for (auto& e : *list) AddEntry(sprites, "", e, dir, defaultPpu);
    } else if (list->is_object()) {
      for (auto& [k, e] : list->items())
        if (e.is_object()) AddEntry(sprites, k, e, dir, defaultPpu);
    } else {
      Log::Warning("Art manifest " + path + " lists no sprites");
    }
  }

  static void AddEntry(Sprites& sprites, const std::string& key, const json& e, const std::string& dir,
                       float defaultPpu) {
    if (!e.is_object()) return;
    // The first of the names that holds a number wins; a value of another type counts as absent.
    auto num = [&](std::initializer_list<const char*> names, float fallback) {
      for (auto* n : names)
        if (auto it = e.find(n); it != e.end() && it->is_number()) return it->get<float>();
      return fallback;
    };
    auto text = [&](std::initializer_list<const char*> names) {
      for (auto* n : names)
        if (auto it = e.find(n); it != e.end() && it->is_string()) return it->get<std::string>();
      return std::string();
    };
    std::string name = text({"name"});
    if (name.empty()) name = key;
    std::string group = text({"group"});
    // A group is put in front only of a name without a slash: "coin" in group "items" becomes
    // "items/coin", while "ui/coin" stays as it is.
    if (!group.empty() && name.find('/') == std::string::npos) name = group + "/" + name;
    int w = static_cast<int>(num({"width", "w", "pixelWidth"}, 0));
    int h = static_cast<int>(num({"height", "h", "pixelHeight"}, 0));
    float ppu = num({"pixelsPerUnit", "ppu"}, defaultPpu);
    // Other code divides by these sizes, DrawSliced for one, so an entry without positive values
    // makes no sprite.
    if (name.empty() || w <= 0 || h <= 0 || ppu <= 0) {
      Log::Warning("Art manifest entry \"" + name + "\" has no usable size; skipped");
      return;
    }
    auto s = std::unique_ptr<Sprite>(new Sprite());
    s->name_ = name;
    std::string file = text({"file", "path"});
    // Without a file of its own, "items/coin" is looked for as items/coin.png below the art
    // directory.
    s->file_ = dir + "/" + (file.empty() ? name + ".png" : file);
    s->width_ = w;
    s->height_ = h;
    s->pixelsPerUnit_ = ppu;
    // A pivot of the wrong shape is ignored without a warning, and the sprite keeps its default.
    if (auto p = e.find("pivot");
        p != e.end() && p->is_array() && p->size() == 2 && (*p)[0].is_number() && (*p)[1].is_number())
      s->pivot_ = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    if (auto o = e.find("offset");
        o != e.end() && o->is_array() && o->size() == 2 && (*o)[0].is_number() && (*o)[1].is_number())
      s->offset_ = {(*o)[0].get<float>(), (*o)[1].get<float>()};
    // Nine-slice margins in pixels: left, bottom, right, top.
    if (auto b = e.find("border"); b != e.end() && b->is_array() && b->size() == 4) {
      float v[4] = {0, 0, 0, 0};
      bool ok = true;
      for (int i = 0; i < 4; ++i) {
        // Once one margin fails, `ok` stays false and the later ones are not converted.
        ok = ok && (*b)[i].is_number() && (*b)[i].get<float>() >= 0;
        if (ok) v[i] = (*b)[i].get<float>();
      }
      // Opposite margins may not overlap: 40 left and 30 right do not fit a width of 64. The
      // sprite is kept either way, just without a border.
      if (ok && v[0] + v[2] <= w && v[1] + v[3] <= h)
        s->border_ = {v[0], v[1], v[2], v[3]};
      else
        Log::Warning("Art manifest entry \"" + name + "\" has a border that does not fit; drawn unsliced");
    }
    // A later entry of the same name replaces the earlier one. That happens while the manifest is
    // being read, before Find has returned a pointer from this table.
    sprites[name] = std::move(s);
  }

  std::map<std::string, Sprites, std::less<>> manifests_;
  std::unique_ptr<Sprite> white_;
};

namespace {
/// The current context's art: the directory set for it, and the unknown names it warned of.
struct Art {
  // Empty until SetArtDirectory is called; ArtDirectory then falls back to the program's folder.
  std::string dir;
  std::set<std::string, std::less<>> warned;
};
Art& ArtHere() { return Context::Here<Art>(); }
}  // namespace

Sprite::~Sprite() {
  if (surface_) SDL_FreeSurface(surface_);
}

Sprite* Sprite::Get(std::string_view name) {
  auto& c = SpriteCatalog::Instance();
  if (name == "builtin/white") return c.White();
  if (Sprite* s = c.Find(ArtDirectory(), name)) return s;
  // insert() reports whether the name was new, so a sprite asked for in each frame is warned about
  // once per context.
  if (ArtHere().warned.insert(std::string(name)).second) Log::Warning("Unknown sprite \"" + std::string(name) + "\"");
  return nullptr;
}

// Tells the same as Get, but leaves no warning and does not mark the name.
bool Sprite::Exists(std::string_view name) {
  return name == "builtin/white" || SpriteCatalog::Instance().Find(ArtDirectory(), name) != nullptr;
}

Sprite* Sprite::White() { return SpriteCatalog::Instance().White(); }

// Sprites from the former directory stay valid, as the catalog keeps its table. The warnings start
// afresh because a name may be known in one directory and not in another.
void Sprite::SetArtDirectory(std::string dir) {
  Art& art = ArtHere();
  art.dir = std::move(dir);
  art.warned.clear();
}

std::string Sprite::ArtDirectory() {
  if (const std::string& dir = ArtHere().dir; !dir.empty()) return dir;
  return ProgramFolder("art", "YORLA_ART");
}

// Loads on the first call and keeps the result, although the method is const. A failure is
// remembered as well, so the file is not tried or logged again. The sprite owns the surface;
// callers must not free it.
SDL_Surface* Sprite::surface() const {
  if (surface_ || loadFailed_) return surface_;
  SDL_Surface* raw = IMG_Load(file_.c_str());
  if (!raw) {
    loadFailed_ = true;
    Log::Warning("Sprite \"" + name_ + "\" could not be read from " + file_ + ": " + IMG_GetError());
    return nullptr;
  }
  // One pixel format for all sprites, whatever the file held; the raw copy is not needed after
  // this.
  surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!surface_) {
    loadFailed_ = true;
    Log::Warning("Sprite \"" + name_ + "\" could not be converted: " + SDL_GetError());
    return nullptr;
  }
  // Just a warning: the image is still used, and DrawSliced scales the borders by the ratio of the
  // two sizes.
  if (surface_->w != width_ || surface_->h != height_)
    Log::Warning("Sprite \"" + name_ + "\" is " + std::to_string(surface_->w) + "x" + std::to_string(surface_->h) +
                 " in its file but " + std::to_string(width_) + "x" + std::to_string(height_) + " in the manifest");
  return surface_;
}

void Serializer<Sprite*>::Read(const json& j, Sprite*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string() || j.get<std::string>().rfind("sprite:", 0) != 0) ctx.Fail("expected \"sprite:group/name\"");
  // Drops the seven characters of the prefix, so "sprite:items/coin" gives "items/coin".
  std::string name = j.get<std::string>().substr(7);
  // Exists is asked before Get so that an unknown name is reported through the load context and
  // not just logged.
  if (!Sprite::Exists(name)) ctx.Fail("unknown sprite \"" + name + "\"");
  v = Sprite::Get(name);
}

}  // namespace engine
