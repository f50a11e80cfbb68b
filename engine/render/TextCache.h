#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Painter.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Font;

/// Lays texts out (word wrap, then per-character breaks for words wider than the line) and keeps their textures,
/// rendered in white and tinted at draw time, so a text is rendered again only when its text, face, size, wrap
/// width, alignment or the scale changes. Entries unused for a few seconds are dropped. One per renderer.
///
/// Layout is in canvas units at the text's size, whatever the screen; the texture is rendered at the screen's
/// resolution (the face opened at size x scale), so text stays crisp in a large or high-density window.
class TextCache {
 public:
  struct Entry {
    std::string text;
    const Font* font = nullptr;
    int size = 0, wrap = 0;
    TextAlign align = TextAlign::Left;
    int width = 0, height = 0;  // canvas units
    bool rendered = false;
    SDL_Texture* texture = nullptr;
    int texturePixelSize = 0;                   // the face's size the texture was rendered at
    float textureWidth = 0, textureHeight = 0;  // the texture's extent in canvas units
    long lastUsed = 0;
  };

  /// `smooth`: textures scale linearly (a window that scales the canvas); else nearest (offscreen, drawn 1:1).
  TextCache(SDL_Renderer* r, bool smooth) : renderer_(r), smooth_(smooth) {}
  ~TextCache();

  /// The laid-out text; `wantTexture` renders it too. Null when the face cannot be opened.
  Entry* Get(std::string_view text, const Font* font, int size, int wrap, TextAlign align, bool wantTexture,
             long frame);
  /// Screen pixels per canvas unit that textures are rendered for from now on (1 offscreen).
  void SetScale(float pixelsPerUnit) { scale_ = pixelsPerUnit > 0 ? pixelsPerUnit : 1.f; }
  float scale() const { return scale_; }
  /// Drops entries unused since `frame - maxAge`.
  void Evict(long frame, long maxAge);
  size_t size() const { return entries_.size(); }
  /// Texts rendered into textures so far.
  long renders() const { return renders_; }

  /// Breaks `text` into lines no wider than `wrap` pixels (0: only at line breaks); returns byte ranges.
  static void Layout(TTF_Font* f, std::string_view text, int wrap, std::vector<std::pair<size_t, size_t>>& lines,
                     std::vector<int>& widths);

 private:
  void Render(Entry& e, TTF_Font* f, int pixelSize);
  SDL_Renderer* renderer_;
  bool smooth_;
  float scale_ = 1.f;
  std::unordered_map<uint64_t, Entry> entries_;
  long renders_ = 0;
};

}  // namespace engine
