#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Vertex;
struct SDL_Rect;
struct SDL_FRect;

namespace engine {

class Engine;
class Camera;
class Sprite;
class WorldDrawable;
class TextCache;

/// A convex outline in canvas units that masked drawing is clipped to (see SpriteMask).
struct ClipPolygon {
  static constexpr int kMax = 32;
  Vec2 points[kMax];
  int count = 0;
};

/// A corner of coloured world geometry (trails), in canvas units.
struct ColorVertex {
  Vec2 position;
  Color color;
};

/// Draws a frame onto a logical canvas of 720 x 1280 (origin top left, y down): the main camera's background, the
/// world as the main camera sees it (every active WorldDrawable: sprites, trails, particle systems, world texts;
/// sorted by sorting order, then by order of appearance), then the UI overlays by their order.
///
/// Rotations given to the Painter are in degrees, counter-clockwise on screen (as a node's rotation looks).
/// Fills: Horizontal grows from the left, Vertical from the bottom, Radial360 clockwise from the top.
/// Sprites with a nine-slice border draw sliced (corners a canvas unit per sprite pixel); their horizontal and
/// vertical fills show part of the whole sliced bar.
///
/// Made on a window (Window::renderer()) or offscreen (OffscreenRenderer). Owns every texture it made; a renderer
/// is used on the main thread only.
class Renderer : public Painter {
 public:
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 1280;

  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  SDL_Renderer* sdl() const { return sdl_; }

  /// Joins the engine's render phase. A renderer is attached to at most one engine; Detach (or destruction) leaves.
  void Attach(Engine& engine);
  void Detach();
  /// When false (offscreen default), the render phase draws only after RequestFrame(); Capture always draws.
  void SetRenderEveryFrame(bool on) { everyFrame_ = on; }
  bool renderEveryFrame() const { return everyFrame_; }
  /// Draws one frame in the next render phase.
  void RequestFrame() { requested_ = true; }

  /// Draws the frame now (and presents it on a window).
  void RenderFrame();
  /// Draws the current state and writes it as a 720 x 1280 PNG into an existing folder; false (with an Error line)
  /// when it cannot.
  bool Capture(const std::string& path);
  /// Frames drawn so far (RenderFrame and Capture).
  long framesDrawn() const { return framesDrawn_; }
  /// Texts rendered into textures so far: an unchanged text drawn again is not rendered again.
  long textRenders() const;

  /// Registers a UI overlay drawn after the world, lowest `order` first (ties: first registered first).
  /// Overlays belong to the current context (its engine's), for every renderer (and keep their place when none exists
  /// yet). Returns an id for RemoveOverlay.
  static int AddOverlay(int order, std::function<void(Painter&)> draw);
  static void RemoveOverlay(int id);

  // ---- Painter (canvas units) ----
  void DrawSprite(const Sprite* sprite, const Rect& dst, Color color, float rotation = 0.f,
                  FillMethod fill = FillMethod::None, float fillAmount = 1.f) override;
  void DrawText(std::string_view utf8, const Rect& box, const TextStyle& style) override;
  Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth = 0) override;
  void PushClip(const Rect& r) override;
  void PopClip() override;

  // ---- World drawing, for WorldDrawable::Draw (canvas units) ----
  /// A sprite placed by its pivot at `pivotPoint`, `size` in canvas units, turned `rotation` degrees
  /// counter-clockwise about the pivot; clipped to `clip` when given (an empty clip draws nothing).
  void DrawSpriteAt(const Sprite* sprite, Vec2 pivotPoint, Vec2 size, float rotation, bool flipX, bool flipY,
                    Color color, const ClipPolygon* clip = nullptr);
  /// Untextured triangles (three indices each), alpha blended.
  void DrawTriangles(const ColorVertex* vertices, int vertexCount, const int* indices, int indexCount);

  /// A point of the window (pixels) in canvas units, through the letterbox.
  Vec2 WindowToCanvas(Vec2 windowPixels) const;

 protected:
  /// Takes ownership of `sdl` and of `target` (the offscreen surface, null on a window). `presents`: a window
  /// renderer, which presents each frame and captures by reading pixels back.
  Renderer(SDL_Renderer* sdl, SDL_Surface* target, bool presents);

 private:
  friend class Window;
  void DrawFrame(bool present);
  void DrawWorld(const Camera& cam);
  void DrawOverlays();
  SDL_Texture* TextureFor(const Sprite* sprite);
  void DrawTexturedPolygon(SDL_Texture* tex, const Vec2* pos, const Vec2* uv, int n, Color color);
  void DrawSliced(SDL_Texture* tex, const Sprite& sprite, const Rect& dst, Color color, float rotation);
  void DrawPiece(SDL_Texture* tex, int tw, int th, const SDL_Rect& src, const SDL_FRect& dst, Vec2 centre,
                 float rotation, Color color);
  bool SaveWindowFrame(const std::string& path);
  void ApplyClip();

  SDL_Renderer* sdl_ = nullptr;
  SDL_Surface* target_ = nullptr;
  bool presents_ = false;
  Engine* engine_ = nullptr;
  int hookId_ = 0;
  bool everyFrame_ = false;
  bool requested_ = false;
  long framesDrawn_ = 0;
  std::unordered_map<const Sprite*, SDL_Texture*> textures_;
  std::unique_ptr<TextCache> text_;
  struct ClipRect {
    int x, y, w, h;
  };
  std::vector<ClipRect> clips_;
  bool clipEmpty_ = false;
  std::vector<WorldDrawable*> drawList_;
  std::vector<SDL_Vertex> vertexScratch_;
  SDL_Texture* captureTarget_ = nullptr;
};

/// A renderer that draws into a 720 x 1280 surface in memory: no display or video driver needed (headless runs,
/// screenshots, tests). Draws only when asked unless SetRenderEveryFrame(true).
class OffscreenRenderer : public Renderer {
 public:
  OffscreenRenderer();
  /// The frame's pixels (ARGB8888, 720 x 1280), valid until the renderer is destroyed.
  SDL_Surface* surface() const { return surface_; }
  /// The colour of one canvas pixel of the last drawn frame (components 0..1).
  Color PixelAt(int x, int y) const;

 private:
  explicit OffscreenRenderer(SDL_Surface* s);
  SDL_Surface* surface_;
};

}  // namespace engine
