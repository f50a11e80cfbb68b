/*
 * Draws frames with SDL onto a 720 x 1280 canvas, for a window or for a surface in memory.
 * DrawFrame is the one path to a picture: it resets the clip, fills the background, sorts and
 * draws the world, runs the overlays, then presents or flushes. World items and overlays call back
 * into the drawing methods here, which use a plain SDL copy where they can and DrawTexturedPolygon
 * where a clip, mask or partial fill needs exact edges. The clip stack is shared by those methods,
 * so pushes and pops have to balance within a draw. Overlays live in the current context, not in a
 * renderer, and changes made to them while they draw are put off until the outermost pass ends.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextCache.h"
#include "engine/render/WorldDrawable.h"

namespace engine {
namespace {

// One registered callback. Removal sets a flag first and erases later, because the callback may be
// the very one that is running.
struct Overlay {
  int id;
  int order;
  std::function<void(Painter&)> draw;
  bool removed;
  bool failed = false;  // its error was logged once; later failures stay quiet
};
/// The overlays of a context (its engine's canvases).
struct OverlayList {
  // `items` stays sorted by order; `pending` holds overlays added during drawing, in the order
  // they were added.
  std::vector<Overlay> items, pending;
  int depth = 0;  // > 0 while overlays are being drawn
  // Set when some item is flagged as removed but still sits in `items`.
  bool dirty = false;
};
OverlayList& Overlays() { return Context::Here<OverlayList>(); }
// Unique in the process: an id kept past its engine never removes an overlay of the next engine's.
int g_nextOverlay = 1;
// Inserts before the first overlay of a greater order, so equal orders keep their order of
// registration. With orders 0, 10, 10 in the list, a new 10 goes last and a new 5 goes second.
void InsertOverlay(std::vector<Overlay>& v, Overlay o) {
  auto at = std::find_if(v.begin(), v.end(), [&](const Overlay& x) { return x.order > o.order; });
  v.insert(at, std::move(o));
}

// The clamp comes before the cast, as a value above 1 would otherwise not fit a byte. Rounds to
// nearest: 0.5 gives 127.5 and so 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Counter-clockwise as seen on a screen whose y axis points down.
Vec2 RotateCcw(Vec2 v, float degrees) {
  // With y down, (1, 0) turned by 90 degrees gives (0, -1), which points up on the screen.
  float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// The tint is stored on the texture, which all draws of a sprite share, so it has to be set again
// before each copy or the last user's colour would show.
void Tint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(t, Byte(c.a));
}

// Sutherland-Hodgman: keeps the part of the polygon (pos, uv) inside the convex `clip`.
int ClipToConvex(const Vec2* inPos, const Vec2* inUv, int n, const ClipPolygon& clip, Vec2* outPos, Vec2* outUv,
                 int maxOut) {
  // Twice the signed area of the clip outline. Its sign tells the winding, and `orient` turns the
  // side test round to match, so the mask's points may run either way.
  float area = 0;
  for (int i = 0; i < clip.count; ++i) {
    Vec2 a = clip.points[i], b = clip.points[(i + 1) % clip.count];
    area += a.x * b.y - b.x * a.y;
  }
  const float orient = area >= 0 ? 1.f : -1.f;
  // Two buffers take turns as input and output, one swap per clip edge. A quad cut by 32 edges
  // gains at most one corner per edge, so it needs 36 of the 40 places.
  Vec2 bufPos[2][ClipPolygon::kMax + 8], bufUv[2][ClipPolygon::kMax + 8];
  int cnt = std::min(n, ClipPolygon::kMax + 8);
  std::copy(inPos, inPos + cnt, bufPos[0]);
  std::copy(inUv, inUv + cnt, bufUv[0]);
  int cur = 0;
  for (int e = 0; e < clip.count && cnt > 0; ++e) {
    Vec2 a = clip.points[e], b = clip.points[(e + 1) % clip.count];
    Vec2 edge = b - a;
    // Zero or more means on the inner side of the edge's line, or exactly on it.
    auto side = [&](Vec2 p) { return orient * (edge.x * (p.y - a.y) - edge.y * (p.x - a.x)); };
    int out = 0;
    const int nxt = 1 - cur;
    // One step can write two points, a kept corner and a crossing, so the loop stops at kMax + 6
    // to stay inside the buffer.
    for (int i = 0; i < cnt && out < ClipPolygon::kMax + 6; ++i) {
      Vec2 p = bufPos[cur][i], q = bufPos[cur][(i + 1) % cnt];
      Vec2 pu = bufUv[cur][i], qu = bufUv[cur][(i + 1) % cnt];
      float sp = side(p), sq = side(q);
      if (sp >= 0) {
        bufPos[nxt][out] = p;
        bufUv[nxt][out++] = pu;
      }
      if ((sp >= 0) != (sq >= 0)) {
        // The share of the way from p to q at which the edge is crossed. With sp = 3 and sq = -1
        // it is 3 / 4. The signs differ here, so the divisor is not zero, and using the same t for
        // uv keeps the image in place.
        float t = sp / (sp - sq);
        bufPos[nxt][out] = p + (q - p) * t;
        bufUv[nxt][out++] = pu + (qu - pu) * t;
      }
    }
    cnt = out;
    cur = nxt;
  }
  cnt = std::min(cnt, maxOut);
  std::copy(bufPos[cur], bufPos[cur] + cnt, outPos);
  std::copy(bufUv[cur], bufUv[cur] + cnt, outUv);
  return cnt;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* sdl, SDL_Surface* target, bool presents)
    : sdl_(sdl), target_(target), presents_(presents), everyFrame_(presents) {
  // A constructor that throws gets no destructor call, so the surface taken over from the caller
  // has to be freed here.
  if (!sdl_) {
    if (target_) SDL_FreeSurface(target_);
    throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
  }
  // From here on SDL scales and letterboxes canvas units to the output, so the drawing code works
  // in canvas units throughout.
  SDL_RenderSetLogicalSize(sdl_, kWidth, kHeight);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  text_ = std::make_unique<TextCache>(sdl_, presents_);
  drawList_.reserve(1024);
  clips_.reserve(16);
  vertexScratch_.reserve(1024);
}

Renderer::~Renderer() {
  Detach();
  // The cache was built on sdl_. Left to the member's own destructor, it would go only after the
  // renderer below had been destroyed.
  text_.reset();
  for (auto& [_, t] : textures_)
    if (t) SDL_DestroyTexture(t);
  if (captureTarget_) SDL_DestroyTexture(captureTarget_);
  SDL_DestroyRenderer(sdl_);
  if (target_) SDL_FreeSurface(target_);
}

// Leaves the former engine first, so one renderer never holds two hooks. The hook captures `this`,
// which is why the destructor has to detach as well.
void Renderer::Attach(Engine& engine) {
  Detach();
  engine_ = &engine;
  // The request is cleared before drawing, so a RequestFrame made during the frame counts for the
  // next render phase instead of being lost.
  hookId_ = engine.AddHook(Engine::Phase::Render, [this] {
    if (!everyFrame_ && !requested_) return;
    requested_ = false;
    DrawFrame(presents_);
  });
}

// May be called when nothing is attached: it then just resets the two fields. Attach and the
// destructor both rely on that.
void Renderer::Detach() {
  // An engine that is already gone took its hooks with it.
  if (engine_ && Engine::Current() == engine_) engine_->RemoveHook(hookId_);
  engine_ = nullptr;
  hookId_ = 0;
}

// ---- frames -------------------------------------------------------------------------------------------------------

void Renderer::RenderFrame() { DrawFrame(presents_); }

long Renderer::textRenders() const { return text_->renders(); }

void Renderer::DrawFrame(bool present) {
  // Counted before drawing, since the number is also passed to the text cache with each lookup
  // made in this frame.
  ++framesDrawn_;
  // A clip still set from outside the frame would cut the background fill below.
  clips_.clear();
  ApplyClip();
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  // Texts are rendered for the pixels the canvas covers now: the window's, or the canvas's own when capturing.
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(sdl_, &ow, &oh) == 0 && ow > 0 && oh > 0)
    text_->SetScale(std::min(ow / static_cast<float>(kWidth), oh / static_cast<float>(kHeight)));
  Camera* cam = Camera::main();
  Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
  // The clear above also paints the letterbox bars; the canvas gets the camera's colour.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  // Alpha is fixed at 255, so the canvas stays opaque in a captured PNG whatever alpha the
  // camera's colour has.
  SDL_SetRenderDrawColor(sdl_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderFillRect(sdl_, nullptr);
  // Untextured geometry blends by the renderer's mode, not by a texture's, so DrawTriangles would
  // lose its transparency if this were not put back.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  if (cam) DrawWorld(*cam);
  DrawOverlays();
  clips_.clear();
  ApplyClip();
  // The cache is swept once in 60 frames rather than in each one.
  if (framesDrawn_ % 60 == 0) text_->Evict(framesDrawn_, 180);
  // Without a present, the flush makes SDL carry out its queued commands, so the pixels are there
  // when Capture or PixelAt reads them directly.
  if (present)
    SDL_RenderPresent(sdl_);
  else
    SDL_RenderFlush(sdl_);
}

void Renderer::DrawWorld(const Camera& cam) {
  // The list is a member so that its storage is reused from frame to frame. It is filled in full
  // before the first Draw call, so drawing does not walk WorldDrawable::All().
  drawList_.clear();
  for (WorldDrawable* d : WorldDrawable::All())
    if (d->isActiveAndEnabled()) drawList_.push_back(d);
  // std::sort may swap equal elements, so appearance() settles ties; otherwise items of one
  // sorting order could change places between frames.
  std::sort(drawList_.begin(), drawList_.end(), [](const WorldDrawable* a, const WorldDrawable* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->appearance() < b->appearance();
  });
  for (WorldDrawable* d : drawList_) d->Draw(*this, cam);
}

void Renderer::DrawOverlays() {
  auto& ov = Overlays();
  // A count and not a flag, because an overlay that calls Capture starts a second pass inside this
  // one. Only the outermost pass may reorder the list.
  ++ov.depth;
  // Nothing is inserted or erased while depth is above zero, so the index and the running callback
  // stay valid even when an overlay adds or removes others.
  for (size_t i = 0; i < ov.items.size(); ++i) {
    if (ov.items[i].removed) continue;
    // A failing overlay loses its frame, never the game.
    try {
      ov.items[i].draw(*this);
    } catch (const std::exception& e) {
      // The flag belongs to the overlay, so one that fails in each frame writes one line, and a
      // second failing overlay still gets its own.
      if (!ov.items[i].failed) Log::Error(std::string("UI overlay failed: ") + e.what());
      ov.items[i].failed = true;
    }
    // An overlay that forgot a PopClip does not clip the next one.
    if (!clips_.empty()) {
      clips_.clear();
      ApplyClip();
    }
  }
  // Flagged items are erased first, then the pending ones are sorted in; both move elements, which
  // is why they wait for the last pass to end.
  if (--ov.depth == 0) {
    if (ov.dirty) {
      ov.items.erase(std::remove_if(ov.items.begin(), ov.items.end(), [](auto& o) { return o.removed; }),
                     ov.items.end());
      ov.dirty = false;
    }
    for (auto& p : ov.pending) InsertOverlay(ov.items, std::move(p));
    ov.pending.clear();
  }
}

int Renderer::AddOverlay(int order, std::function<void(Painter&)> draw) {
  auto& ov = Overlays();
  Overlay o{g_nextOverlay++, order, std::move(draw), false, false};
  // Read before `o` is moved into one of the lists.
  int id = o.id;
  // Added while overlays draw: joins after this frame, so the list being walked does not move.
  if (ov.depth > 0)
    ov.pending.push_back(std::move(o));
  else
    InsertOverlay(ov.items, std::move(o));
  return id;
}

void Renderer::RemoveOverlay(int id) {
  auto& ov = Overlays();
  // A pending overlay is not being walked by DrawOverlays, so it can be erased at once, even
  // during a frame. Ids are unique, so the search ends there.
  for (auto it = ov.pending.begin(); it != ov.pending.end(); ++it)
    if (it->id == id) {
      ov.pending.erase(it);
      return;
    }
  // Only flagged here: erasing during a pass would shift the list and could destroy the callback
  // that is calling this. An unknown id changes nothing.
  for (auto& o : ov.items)
    if (o.id == id && !o.removed) {
      o.removed = true;
      ov.dirty = true;
    }
  if (ov.depth == 0 && ov.dirty) {
    ov.items.erase(std::remove_if(ov.items.begin(), ov.items.end(), [](auto& o) { return o.removed; }), ov.items.end());
    ov.dirty = false;
  }
}

// ---- capture ------------------------------------------------------------------------------------------------------

bool Renderer::Capture(const std::string& path) {
  // Only into a folder that is there: a screenshot never makes one.
  bool ok;
  // Offscreen, the renderer draws straight into target_, so after the flushed frame the surface
  // can be saved as it is.
  if (target_) {
    DrawFrame(false);
    ok = IMG_SavePNG(target_, path.c_str()) == 0;
  } else {
    ok = SaveWindowFrame(path);
  }
  if (!ok) Log::Error("Screenshot " + path + " could not be written: " + IMG_GetError());
  return ok;
}

// Gets a canvas-sized picture in two ways, the second used only if the first fails at any step.
// Both draw without presenting, so the capture does not flip the window.
bool Renderer::SaveWindowFrame(const std::string& path) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return false;
  bool ok = false;
  // Best: draw the frame once more into a canvas-sized texture and read that, whatever the window's size.
  if (SDL_RenderTargetSupported(sdl_)) {
    // Made on the first capture and kept for later ones; the destructor frees it.
    if (!captureTarget_)
      captureTarget_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    if (captureTarget_ && SDL_SetRenderTarget(sdl_, captureTarget_) == 0) {
      DrawFrame(false);
      ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) == 0;
      // Done whether or not the read worked, since later frames, and the fallback below, have to
      // go to the window again.
      SDL_SetRenderTarget(sdl_, nullptr);
    }
  }
  if (!ok) {
    // Otherwise read the letterboxed canvas back from the window and scale it to the canvas size.
    DrawFrame(false);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    float scale = std::min(ow / static_cast<float>(kWidth), oh / static_cast<float>(kHeight));
    SDL_Surface* raw =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(ow, 1), std::max(oh, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (raw && SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, raw->pixels, raw->pitch) == 0) {
      // The canvas at the window's scale. A 1080 x 1600 window gives min(1.5, 1.25) = 1.25, so 900
      // x 1600 pixels are shrunk to 720 x 1280. The lower bound of 1 keeps the rectangle from
      // being empty.
      SDL_Rect src{0, 0, std::max(1, static_cast<int>(kWidth * scale)), std::max(1, static_cast<int>(kHeight * scale))};
      ok = SDL_BlitScaled(raw, &src, out, nullptr) == 0;
    }
    if (raw) SDL_FreeSurface(raw);
  }
  if (ok) ok = IMG_SavePNG(out, path.c_str()) == 0;
  SDL_FreeSurface(out);
  return ok;
}

// ---- textures -----------------------------------------------------------------------------------------------------

SDL_Texture* Renderer::TextureFor(const Sprite* sprite) {
  // One texture per sprite, made on first use. A failure is stored too, as null, so a broken
  // sprite is not converted and logged again in each frame; callers have to test for null.
  auto it = textures_.find(sprite);
  if (it != textures_.end()) return it->second;
  SDL_Texture* t = nullptr;
  if (SDL_Surface* s = sprite->surface()) {
    t = SDL_CreateTextureFromSurface(sdl_, s);
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, presents_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
      Log::Warning("Sprite \"" + sprite->name() + "\" has no texture: " + SDL_GetError());
    }
  }
  textures_.emplace(sprite, t);
  return t;
}

// ---- Painter ------------------------------------------------------------------------------------------------------

void Renderer::DrawSprite(const Sprite* sprite, const Rect& dst, Color color, float rotation, FillMethod fill,
                          float fillAmount) {
  // clipEmpty_ has to be tested here, because ApplyClip leaves SDL's former rectangle in place
  // when the clip is empty.
  if (clipEmpty_ || color.a <= 0.f || dst.w <= 0.f || dst.h <= 0.f) return;
  // No sprite means a plain rectangle in `color`: the white sprite, tinted.
  if (!sprite) sprite = Sprite::White();
  SDL_Texture* tex = TextureFor(sprite);
  if (!tex) return;
  const bool full = fill == FillMethod::None || fillAmount >= 1.f;
  if (sprite->border().any()) {
    if (full) {
      DrawSliced(tex, *sprite, dst, color, rotation);
      return;
    }
    if (fillAmount <= 0.f) return;
    // A sliced bar fills by showing part of the whole bar, so its rounded ends keep their shape.
    if (rotation == 0.f && fill != FillMethod::Radial360) {
      Rect part = dst;
      if (fill == FillMethod::Horizontal) part.w = dst.w * fillAmount;
      if (fill == FillMethod::Vertical) {
        part.h = dst.h * fillAmount;
        // Moves the top edge down so that the bar grows from the bottom. With y = 100, h = 40 and
        // a fill of 0.25, the part is 10 high and starts at 130.
        part.y = dst.y + dst.h - part.h;
      }
      PushClip(part);
      DrawSliced(tex, *sprite, dst, color, 0.f);
      PopClip();
      return;
    }
  }
  if (full && clips_.empty()) {
    Tint(tex, color);
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    // SDL turns clockwise for positive angles, hence the minus sign; the null centre means the
    // middle of the rectangle.
    if (rotation == 0.f)
      SDL_RenderCopyF(sdl_, tex, nullptr, &d);
    else
      SDL_RenderCopyExF(sdl_, tex, nullptr, &d, -rotation, nullptr, SDL_FLIP_NONE);
    return;
  }
  // SDL's software blitter drops a stretched texture cut by a clip rectangle when the cut is under one source pixel
  // (the 1 x 1 white sprite always is); triangles clip exactly, so clipped drawing takes that path.
  if (full) {
    fill = FillMethod::Horizontal;
    fillAmount = 1.f;
  }
  if (fillAmount <= 0.f) return;
  const float a = std::min(fillAmount, 1.f);
  Vec2 pos[8], uv[8];
  int n = 0;
  const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
  if (fill == FillMethod::Horizontal) {
    // Position and texture are cut at the same fraction, so the image is uncovered and not
    // squeezed. At a = 0.25 and a width of 200, the quad is 50 wide and shows u from 0 to 0.25.
    float xe = x0 + dst.w * a;
    pos[0] = {x0, y0}, uv[0] = {0, 0};
    pos[1] = {xe, y0}, uv[1] = {a, 0};
    pos[2] = {xe, y1}, uv[2] = {a, 1};
    pos[3] = {x0, y1}, uv[3] = {0, 1};
    n = 4;
  } else if (fill == FillMethod::Vertical) {
    float ys = y1 - dst.h * a;
    pos[0] = {x0, ys}, uv[0] = {0, 1 - a};
    pos[1] = {x1, ys}, uv[1] = {1, 1 - a};
    pos[2] = {x1, y1}, uv[2] = {1, 1};
    pos[3] = {x0, y1}, uv[3] = {0, 1};
    n = 4;
  } else {
    // Clockwise from the top: a fan from the centre through the rectangle's corners up to the fill angle.
    const Vec2 c = dst.Center();
    const float hw = dst.w * 0.5f, hh = dst.h * 0.5f;
    // The angle from straight up to the top right corner: 45 degrees for a square, about 59 for a
    // 100 x 60 rectangle.
    const float corner = std::atan2(hw, hh);
    const float end = a * 2.f * kPi;
    // Where a ray from the centre, `theta` clockwise from the top, meets the rectangle: the nearer
    // of the vertical and horizontal sides. The huge value rules out a side the ray runs parallel
    // to.
    auto boundary = [&](float theta) {
      Vec2 d{std::sin(theta), -std::cos(theta)};
      float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
      float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
      return c + d * std::min(tx, ty);
    };
    // The centre goes first because an unclipped polygon is fanned from its first point. A square
    // at a = 0.25 gives four points: centre, top middle, top right corner, right middle. The most
    // is seven, which fits the arrays.
    pos[n++] = c;
    pos[n++] = boundary(0.f);
    const float corners[4] = {corner, kPi - corner, kPi + corner, 2.f * kPi - corner};
    for (float k : corners)
      if (k < end) pos[n++] = boundary(k);
    pos[n++] = boundary(end);
    // Taken from the unrotated positions, so this has to stay ahead of the rotation below.
    for (int i = 0; i < n; ++i) uv[i] = {(pos[i].x - x0) / dst.w, (pos[i].y - y0) / dst.h};
  }
  if (rotation != 0.f) {
    const Vec2 c = dst.Center();
    for (int i = 0; i < n; ++i) pos[i] = c + RotateCcw(pos[i] - c, rotation);
  }
  DrawTexturedPolygon(tex, pos, uv, n, color);
}

// Draws one cell of a sliced sprite. `src` is in texture pixels, `dst` in canvas units, and
// `centre` is the middle of the whole sprite, so that all cells turn as one.
void Renderer::DrawPiece(SDL_Texture* tex, int tw, int th, const SDL_Rect& src, const SDL_FRect& dst, Vec2 centre,
                         float rotation, Color color) {
  if (clips_.empty()) {
    Tint(tex, color);
    if (rotation == 0.f) {
      SDL_RenderCopyF(sdl_, tex, &src, &dst);
    } else {
      // SDL wants the turning point relative to the cell's own corner: a centre of (100, 100) and
      // a cell at (60, 80) give (40, 20).
      SDL_FPoint c{centre.x - dst.x, centre.y - dst.y};
      SDL_RenderCopyExF(sdl_, tex, &src, &dst, -rotation, &c, SDL_FLIP_NONE);
    }
    return;
  }
  Vec2 pos[4] = {{dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
  const float u0 = src.x / static_cast<float>(tw), u1 = (src.x + src.w) / static_cast<float>(tw);
  const float v0 = src.y / static_cast<float>(th), v1 = (src.y + src.h) / static_cast<float>(th);
  Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  if (rotation != 0.f)
    for (auto& p : pos) p = centre + RotateCcw(p - centre, rotation);
  DrawTexturedPolygon(tex, pos, uv, 4, color);
}

void Renderer::DrawSliced(SDL_Texture* tex, const Sprite& sprite, const Rect& dst, Color color, float rotation) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  const SpriteBorder& b = sprite.border();
  // Margins in texture pixels (the file may differ from the manifest) and on the canvas (a pixel a unit).
  const float kx = tw / static_cast<float>(sprite.pixelWidth()), ky = th / static_cast<float>(sprite.pixelHeight());
  const int sl = static_cast<int>(std::lround(b.left * kx)), sr = static_cast<int>(std::lround(b.right * kx));
  const int st = static_cast<int>(std::lround(b.top * ky)), sb = static_cast<int>(std::lround(b.bottom * ky));
  float l = b.left, r = b.right, t = b.top, bo = b.bottom;
  // Smaller than its corners: the corners shrink together.
  if (l + r > dst.w) {
    float k = dst.w / (l + r);
    l *= k;
    r *= k;
  }
  if (t + bo > dst.h) {
    float k = dst.h / (t + bo);
    t *= k;
    bo *= k;
  }
  // Four cuts on each axis bound three columns and three rows. Borders keep their size while the
  // middle takes up the rest of the rectangle.
  const float xs[4] = {dst.x, dst.x + l, dst.x + dst.w - r, dst.x + dst.w};
  const float ys[4] = {dst.y, dst.y + t, dst.y + dst.h - bo, dst.y + dst.h};
  const int sx[4] = {0, sl, tw - sr, tw};
  const int sy[4] = {0, st, th - sb, th};
  const Vec2 centre = dst.Center();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      SDL_FRect d{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      SDL_Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
      // A border of zero, or a middle squeezed away, leaves a cell without area.
      if (d.w <= 0.f || d.h <= 0.f || s.w <= 0 || s.h <= 0) continue;
      DrawPiece(tex, tw, th, s, d, centre, rotation, color);
    }
}

// Draws a polygon as a triangle fan, with positions in canvas units and uv from 0 to 1. Fewer than
// three points draw nothing, which covers a sprite that lies wholly outside its mask.
void Renderer::DrawTexturedPolygon(SDL_Texture* tex, const Vec2* pos, const Vec2* uv, int n, Color color) {
  if (n < 3) return;
  // Room for the 40 points ClipToConvex can return plus the centroid; each point adds at most one
  // triangle, so three indices per vertex are enough.
  constexpr int kMaxVerts = ClipPolygon::kMax + 9;
  n = std::min(n, kMaxVerts - 1);
  SDL_Vertex v[kMaxVerts];
  int idx[kMaxVerts * 3];
  const SDL_Color col = ToSdl(color);
  // SDL refuses texture coordinates even a rounding error outside 0..1.
  auto vertex = [&](Vec2 p, Vec2 t) {
    return SDL_Vertex{{p.x, p.y}, col, {std::clamp(t.x, 0.f, 1.f), std::clamp(t.y, 0.f, 1.f)}};
  };
  int nv = 0, ni = 0;
  if (clips_.empty()) {
    for (int i = 0; i < n; ++i) v[nv++] = vertex(pos[i], uv[i]);
    for (int i = 1; i + 1 < n; ++i) {
      idx[ni++] = 0;
      idx[ni++] = i;
      idx[ni++] = i + 1;
    }
  } else {
    // SDL's software renderer turns two triangles that make a rectangle back into a stretched blit, which a clip
    // rectangle can cut to nothing; a fan around the centroid never makes such a pair.
    Vec2 cp{0, 0}, cu{0, 0};
    for (int i = 0; i < n; ++i) {
      cp = cp + pos[i];
      cu = cu + uv[i];
    }
    v[nv++] = vertex(cp / static_cast<float>(n), cu / static_cast<float>(n));
    for (int i = 0; i < n; ++i) v[nv++] = vertex(pos[i], uv[i]);
    // One triangle per side, from the centroid at index 0; the modulo joins the last corner to the
    // first.
    for (int i = 0; i < n; ++i) {
      idx[ni++] = 0;
      idx[ni++] = 1 + i;
      idx[ni++] = 1 + (i + 1) % n;
    }
  }
  // The tint travels in the vertex colours.
  Tint(tex, Color::White());
  SDL_RenderGeometry(sdl_, tex, v, nv, idx, ni);
}

void Renderer::DrawText(std::string_view utf8, const Rect& box, const TextStyle& style) {
  if (clipEmpty_ || utf8.empty() || style.color.a <= 0.f) return;
  const Font* font = style.font ? style.font : Font::Normal();
  // 0 stands for no wrapping, so a very narrow box is raised to 1. Rounding down keeps the wrap
  // width within the box.
  const int wrap = style.wrap ? std::max(1, static_cast<int>(std::floor(box.w))) : 0;
  TextCache::Entry* e = text_->Get(utf8, font, style.size, wrap, style.align, true, framesDrawn_);
  if (!e || !e->texture) return;
  // Placed by its layout; the texture, rendered at the screen's resolution, may reach a pixel past it.
  float x = box.x, y = box.y;
  // Left and top need no shift, as x and y start at the box's corner.
  if (style.align == TextAlign::Center) x = box.x + (box.w - e->textureWidth) * 0.5f;
  if (style.align == TextAlign::Right) x = box.x + box.w - e->textureWidth;
  if (style.valign == TextVAlign::Middle) y = box.y + (box.h - e->height) * 0.5f;
  if (style.valign == TextVAlign::Bottom) y = box.y + box.h - e->height;
  // Whole screen pixels keep glyphs sharp.
  const float k = text_->scale();
  // At a scale of 1.5, x = 10.5 is screen pixel 15.75; it is rounded to 16 and divided back to
  // about 10.67 canvas units.
  SDL_FRect d{std::round(x * k) / k, std::round(y * k) / k, e->textureWidth, e->textureHeight};
  Tint(e->texture, style.color);
  SDL_RenderCopyF(sdl_, e->texture, nullptr, &d);
}

// Asks the same cache as DrawText, but reads just the layout size and needs no texture. Empty
// text, or no entry, measures 0 x 0.
Vec2 Renderer::MeasureText(std::string_view utf8, const TextStyle& style, float wrapWidth) {
  if (utf8.empty()) return {0, 0};
  const Font* font = style.font ? style.font : Font::Normal();
  const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(std::floor(wrapWidth))) : 0;
  TextCache::Entry* e = text_->Get(utf8, font, style.size, wrap, TextAlign::Left, false, framesDrawn_);
  if (!e) return {0, 0};
  return {static_cast<float>(e->width), static_cast<float>(e->height)};
}

// Rounds outwards to whole units: x = 10.4 with a width of 20.3 covers 10 to 31. The result is cut
// to the clip below it, so a nested clip can shrink the area but not widen it.
void Renderer::PushClip(const Rect& r) {
  ClipRect c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), 0, 0};
  c.w = static_cast<int>(std::ceil(r.x + r.w)) - c.x;
  c.h = static_cast<int>(std::ceil(r.y + r.h)) - c.y;
  ClipRect top = clips_.empty() ? ClipRect{0, 0, kWidth, kHeight} : clips_.back();
  int x0 = std::max(c.x, top.x), y0 = std::max(c.y, top.y);
  int x1 = std::min(c.x + c.w, top.x + top.w), y1 = std::min(c.y + c.h, top.y + top.h);
  // Rectangles that do not meet would give a negative size; it is stored as 0, and an empty entry
  // is pushed all the same so that PopClip still matches.
  clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  ApplyClip();
}

void Renderer::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

// Hands the top of the stack to SDL. It has to run after each change to clips_, or SDL goes on
// cutting by the old rectangle.
void Renderer::ApplyClip() {
  clipEmpty_ = false;
  if (clips_.empty()) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  const ClipRect& c = clips_.back();
  if (c.w <= 0 || c.h <= 0) {
    clipEmpty_ = true;
    return;
  }
  SDL_Rect r{c.x, c.y, c.w, c.h};
  SDL_RenderSetClipRect(sdl_, &r);
}

// ---- world --------------------------------------------------------------------------------------------------------

void Renderer::DrawSpriteAt(const Sprite* sprite, Vec2 pivotPoint, Vec2 size, float rotation, bool flipX, bool flipY,
                            Color color, const ClipPolygon* clip) {
  if (clipEmpty_ || color.a <= 0.f || size.x <= 0.f || size.y <= 0.f) return;
  if (!sprite) sprite = Sprite::White();
  SDL_Texture* tex = TextureFor(sprite);
  if (!tex) return;
  const Vec2 pv = sprite->pivot();
  // The distance from the sprite's top left corner to its pivot. The pivot's y counts from the
  // bottom, so pivot (0.5, 0) on a 40 x 60 sprite gives (20, 60), the bottom middle.
  float ox = pv.x * size.x, oy = (1.f - pv.y) * size.y;
  // Mirroring the image moves the pivot to the other side: 10 of 40 becomes 30. The point on the
  // canvas stays put.
  if (flipX) ox = size.x - ox;
  if (flipY) oy = size.y - oy;
  if (!clip && clips_.empty()) {
    Tint(tex, color);
    SDL_FRect d{pivotPoint.x - ox, pivotPoint.y - oy, size.x, size.y};
    SDL_FPoint centre{ox, oy};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotation == 0.f && flip == 0)
      SDL_RenderCopyF(sdl_, tex, nullptr, &d);
    else
      SDL_RenderCopyExF(sdl_, tex, nullptr, &d, -rotation, &centre, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  if (clip && clip->count < 3) return;
  // Corners relative to the pivot, so that the rotation below turns about it.
  Vec2 pos[4] = {{-ox, -oy}, {size.x - ox, -oy}, {size.x - ox, size.y - oy}, {-ox, size.y - oy}};
  Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    pos[i] = pivotPoint + RotateCcw(pos[i], rotation);
    // The corners already allow for the flip through ox and oy, so only the image is mirrored
    // here.
    if (flipX) uv[i].x = 1.f - uv[i].x;
    if (flipY) uv[i].y = 1.f - uv[i].y;
  }
  if (!clip) {
    DrawTexturedPolygon(tex, pos, uv, 4, color);
    return;
  }
  Vec2 cp[ClipPolygon::kMax + 8], cu[ClipPolygon::kMax + 8];
  int n = ClipToConvex(pos, uv, 4, *clip, cp, cu, ClipPolygon::kMax + 8);
  DrawTexturedPolygon(tex, cp, cu, n, color);
}

void Renderer::DrawTriangles(const ColorVertex* vertices, int vertexCount, const int* indices, int indexCount) {
  if (clipEmpty_ || vertexCount < 3 || indexCount < 3) return;
  // The buffer grows but never shrinks, so it can hold more than this call's vertices; the count
  // passed to SDL is vertexCount, not its size.
  if (vertexScratch_.size() < static_cast<size_t>(vertexCount)) vertexScratch_.resize(vertexCount);
  for (int i = 0; i < vertexCount; ++i)
    vertexScratch_[i] = {{vertices[i].position.x, vertices[i].position.y}, ToSdl(vertices[i].color), {0, 0}};
  SDL_RenderGeometry(sdl_, nullptr, vertexScratch_.data(), vertexCount, indices, indexCount);
}

// If window and output are both 1080 x 1920, pixel (540, 960) becomes (360, 640). Fractions of a
// pixel are dropped first, and a point on the letterbox bars falls outside the canvas.
Vec2 Renderer::WindowToCanvas(Vec2 windowPixels) const {
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(sdl_, static_cast<int>(windowPixels.x), static_cast<int>(windowPixels.y), &lx, &ly);
  return {lx, ly};
}

// ---- offscreen ----------------------------------------------------------------------------------------------------

namespace {
SDL_Surface* MakeCanvasSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, Renderer::kWidth, Renderer::kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("Cannot create the offscreen surface: ") + SDL_GetError());
  return s;
}
}  // namespace

OffscreenRenderer::OffscreenRenderer() : OffscreenRenderer(MakeCanvasSurface()) {}

// The base class owns the surface and frees it, also when no renderer could be made; surface_ is a
// second, non-owning pointer for reading pixels.
OffscreenRenderer::OffscreenRenderer(SDL_Surface* s) : Renderer(SDL_CreateSoftwareRenderer(s), s, false), surface_(s) {}

Color OffscreenRenderer::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color::Clear();
  // Rows are stepped in bytes by the pitch, which may be larger than the width times four.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
  Uint8 r, g, b, a;
  SDL_GetRGBA(p, surface_->format, &r, &g, &b, &a);
  return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

}  // namespace engine
