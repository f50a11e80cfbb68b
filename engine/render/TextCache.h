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
/// width or alignment changes. Entries unused for a few seconds are dropped. One per renderer.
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
    long lastUsed = 0;
  };

  /// `smooth`: textures scale linearly (a window that scales the canvas); else nearest (offscreen, drawn 1:1).
  TextCache(SDL_Renderer* r, bool smooth) : renderer_(r), smooth_(smooth) {}
  ~TextCache();

  /// The laid-out text; `wantTexture` renders it too. Null when the face cannot be opened.
  Entry* Get(std::string_view text, const Font* font, int size, int wrap, TextAlign align, bool wantTexture,
             long frame);
  /// Drops entries unused since `frame - maxAge`.
  void Evict(long frame, long maxAge);
  size_t size() const { return entries_.size(); }
  /// Texts rendered into textures so far.
  long renders() const { return renders_; }

  /// Breaks `text` into lines no wider than `wrap` pixels (0: only at line breaks); returns byte ranges.
  static void Layout(TTF_Font* f, std::string_view text, int wrap, std::vector<std::pair<size_t, size_t>>& lines,
                     std::vector<int>& widths);

 private:
  void Render(Entry& e, TTF_Font* f);
  SDL_Renderer* renderer_;
  bool smooth_;
  std::unordered_map<uint64_t, Entry> entries_;
  long renders_ = 0;
};

}  // namespace engine
