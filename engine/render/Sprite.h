#pragma once
#include <string>
#include <string_view>

#include "engine/math/Math.h"
#include "engine/object/Serializer.h"

struct SDL_Surface;

namespace engine {

/// A named picture of the generated art ("group/name" → <art dir>/<group>/<name>.png). Sizes come from the art
/// manifest, so code and tests know them without loading any pixels; the pixels load on first use.
///
/// Sprites live for the whole program run: a `Sprite*` never dangles. Main thread only.
/// Nine-slice margins of a sprite, in its pixels.
struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
};

class Sprite {
 public:
  /// The sprite named "group/name", or null with one Warning line the first time an unknown name is asked for.
  static Sprite* Get(std::string_view name);
  /// True when the manifest lists `name` (no warning).
  static bool Exists(std::string_view name);
  /// A 1 x 1 white sprite built in code (pixelsPerUnit 1), always available; also reachable as "builtin/white".
  static Sprite* White();

  /// Where the art is read from: ProgramFolder("art", "YORLA_ART") unless this call says otherwise. The call sets it
  /// for the current context (its engine's); empty leaves it to the others. A directory's manifest is read once per
  /// program run; sprites of another directory stay valid but are no longer listed.
  static void SetArtDirectory(std::string dir);
  static std::string ArtDirectory();

  const std::string& name() const { return name_; }
  /// The PNG file this sprite reads its pixels from (empty for the built-in white sprite).
  const std::string& file() const { return file_; }
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Size in world units: pixels / pixelsPerUnit.
  Vec2 worldSize() const { return {width_ / pixelsPerUnit_, height_ / pixelsPerUnit_}; }
  /// The point the sprite is placed and rotated about, 0..1 from the bottom left (default: the centre).
  Vec2 pivot() const { return pivot_; }
  /// Nine-slice margins: a sprite with a border keeps its corners unstretched when the Painter draws it larger
  /// or smaller than its pixels (one sprite pixel = one canvas unit for the corners).
  const SpriteBorder& border() const { return border_; }
  /// Where the art places this part relative to the centre of the thing it belongs to, in world units (a
  /// character's arm relative to its ball); zero when the manifest says nothing.
  Vec2 offset() const { return offset_; }

  /// The pixels (ARGB8888), loaded from the file on first call; null when the file is missing or unreadable
  /// (one Warning line). Owned by the sprite.
  SDL_Surface* surface() const;

  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;
  ~Sprite();

 private:
  friend class SpriteCatalog;
  Sprite() = default;

  std::string name_, file_;
  int width_ = 1, height_ = 1;
  float pixelsPerUnit_ = 100.f;
  Vec2 pivot_{0.5f, 0.5f};
  SpriteBorder border_;
  Vec2 offset_{};
  mutable SDL_Surface* surface_ = nullptr;
  mutable bool loadFailed_ = false;
};

/// "sprite:group/name" in scene data; null stays null. An unknown name is a data error.
template <>
struct Serializer<Sprite*> {
  static void Read(const json& j, Sprite*& v, LoadContext& ctx);
};
template <>
struct Serializer<const Sprite*> {
  static void Read(const json& j, const Sprite*& v, LoadContext& ctx) {
    Sprite* s = nullptr;
    Serializer<Sprite*>::Read(j, s, ctx);
    v = s;
  }
};

}  // namespace engine
