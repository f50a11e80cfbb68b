/*
 * Measures and wraps UTF-8 text, renders it into one white texture per entry, and keeps the
 * entries until they go unused. Get finds or lays out an entry and, when a texture is wanted, has
 * Render draw it at the current scale. Layout fixes the line breaks at the text's own size, and
 * Render repeats that same layout, so the breaks do not move with the scale. Entries own their
 * textures, which Get, Evict and the destructor free.
 */
#include "engine/render/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/log/Log.h"
#include "engine/render/Font.h"

namespace engine {
namespace {

// SDL_ttf needs a terminated string, which a string_view need not be, so the bytes are copied into
// scratch; reusing it saves allocations. A failed measurement counts as width 0 and therefore fits
// on the line.
int TextWidth(TTF_Font* f, std::string& scratch, std::string_view s) {
  if (s.empty()) return 0;
  scratch.assign(s);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, scratch.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Skips the continuation bytes (10xxxxxx), so a break never splits a character: from the start of
// a three-byte Hangul syllable at 0 it returns 3. The index i must lie inside s.
size_t NextCodepoint(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// Lines of one paragraph (no line breaks inside), greedy by words; words wider than the line break between
// characters, which also suits Hangul runs without spaces.
void WrapParagraph(TTF_Font* f, std::string_view text, size_t start, size_t end, int wrap, std::string& scratch,
                   std::vector<std::pair<size_t, size_t>>& lines, std::vector<int>& widths) {
  size_t lineStart = start, lineEnd = start, i = start;
  int lineWidth = 0;
  auto push = [&](size_t a, size_t b, int w) {
    lines.emplace_back(a, b);
    widths.push_back(w);
  };
  size_t before = lines.size();
  while (i < end) {
    size_t wordStart = i;
    while (wordStart < end && text[wordStart] == ' ') ++wordStart;
    size_t wordEnd = wordStart;
    while (wordEnd < end && text[wordEnd] != ' ') ++wordEnd;
    // Only spaces are left. They stay out of the line, whose end is still that of the last word.
    if (wordStart == end) break;
    // Measures from the start of the line and not word by word, so the spaces between words count.
    // With 10 pixels a character and wrap 50, "aa bb cc" fits up to "aa bb" (50), and "cc" opens
    // the next line.
    int w = TextWidth(f, scratch, text.substr(lineStart, wordEnd - lineStart));
    if (w <= wrap) {
      lineEnd = wordEnd;
      lineWidth = w;
      i = wordEnd;
      continue;
    }
    // Closes the line before this word and tries the word again on a new one. The spaces between
    // them belong to neither line.
    if (lineEnd > lineStart) {
      push(lineStart, lineEnd, lineWidth);
      lineStart = lineEnd = i = wordStart;
      lineWidth = 0;
      continue;
    }
    // A word alone wider than the line: take as many characters as fit (at least one).
    size_t cut = NextCodepoint(text, lineStart);
    int cutWidth = TextWidth(f, scratch, text.substr(lineStart, cut - lineStart));
    while (cut < wordEnd) {
      size_t next = NextCodepoint(text, cut);
      int nw = TextWidth(f, scratch, text.substr(lineStart, next - lineStart));
      if (nw > wrap) break;
      cut = next;
      cutWidth = nw;
    }
    // The cut lies at least one character past lineStart, so the loop advances even when wrap is
    // narrower than a single glyph.
    push(lineStart, cut, cutWidth);
    lineStart = lineEnd = i = cut;
    lineWidth = 0;
  }
  // A paragraph that is empty or all spaces still yields one empty line, so blank lines keep their
  // height.
  if (lineEnd > lineStart || lines.size() == before) push(lineStart, lineEnd, lineWidth);
}

}  // namespace

void TextCache::Layout(TTF_Font* f, std::string_view text, int wrap, std::vector<std::pair<size_t, size_t>>& lines,
                       std::vector<int>& widths) {
  lines.clear();
  widths.clear();
  std::string scratch;
  size_t pos = 0;
  // Each pass handles one paragraph, so there is at least one line even for empty text, and "a\n"
  // gives two: bytes 0 to 1 and the empty range at 2. Callers rely on this when they subtract 1
  // from the line count.
  while (true) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    size_t pend = end;
    if (pend > pos && text[pend - 1] == '\r') --pend;
    if (wrap <= 0) {
      lines.emplace_back(pos, pend);
      widths.push_back(TextWidth(f, scratch, text.substr(pos, pend - pos)));
    } else {
      WrapParagraph(f, text, pos, pend, wrap, scratch, lines, widths);
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
}

// SDL_DestroyRenderer frees a renderer's textures itself, so the cache has to be destroyed before
// its renderer.
TextCache::~TextCache() {
  for (auto& [_, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

// The scale is not part of the key: a new scale renders the same entry again in place. The
// returned pointer stays good while other entries are added, but not after Evict drops the entry
// or a colliding text replaces it. Its texture may be null even when wantTexture is set.
TextCache::Entry* TextCache::Get(std::string_view text, const Font* font, int size, int wrap, TextAlign align,
                                 bool wantTexture, long frame) {
  uint64_t key = std::hash<std::string_view>{}(text);
  key = Mix(key, reinterpret_cast<uintptr_t>(font));
  key = Mix(key, static_cast<uint64_t>(size));
  key = Mix(key, static_cast<uint64_t>(wrap));
  key = Mix(key, static_cast<uint64_t>(align));
  auto it = entries_.find(key);
  Entry* e = nullptr;
  if (it != entries_.end() && it->second.font == font && it->second.size == size && it->second.wrap == wrap &&
      it->second.align == align && it->second.text == text) {
    e = &it->second;
  } else {
    TTF_Font* f = font->At(size);
    // Checked before the slot is created, so a face that cannot be opened leaves no entry behind.
    if (!f) return nullptr;
    // A new text (or, very rarely, a hash collision, which simply replaces the older entry).
    Entry& slot = entries_[key];
    if (slot.texture) SDL_DestroyTexture(slot.texture);
    slot = Entry{};
    slot.text.assign(text);
    slot.font = font;
    slot.size = size;
    slot.wrap = wrap;
    slot.align = align;
    std::vector<std::pair<size_t, size_t>> lines;
    std::vector<int> widths;
    Layout(f, slot.text, wrap, lines, widths);
    slot.width = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    // The last line needs only the face's height: three lines with skip 20 and height 18 make 58.
    slot.height = text.empty() ? 0 : TTF_FontLineSkip(f) * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f);
    e = &slot;
  }
  e->lastUsed = frame;
  // Size 16 at scale 1.5 asks for a 24 pixel face; tiny results are raised to 1.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size * scale_)));
  if (wantTexture && (!e->rendered || e->texturePixelSize != pixelSize)) {
    e->rendered = true;
    if (e->texture) SDL_DestroyTexture(e->texture);
    e->texture = nullptr;
    if (TTF_Font* f = font->At(pixelSize)) Render(*e, f, pixelSize);
  }
  return e;
}

void TextCache::Render(Entry& e, TTF_Font* f, int pixelSize) {
  // Set before the early returns, so an empty text or a failed surface is not tried again until
  // the pixel size changes.
  e.texturePixelSize = pixelSize;
  if (e.width <= 0 || e.height <= 0) return;
  ++renders_;
  // The lines are the canvas layout's; each is drawn with the face at the screen's size.
  std::vector<std::pair<size_t, size_t>> lines;
  std::vector<int> canvasWidths;
  Layout(e.font->At(e.size), e.text, e.wrap, lines, canvasWidths);
  const float k = static_cast<float>(pixelSize) / static_cast<float>(e.size);
  std::vector<SDL_Surface*> rendered(lines.size(), nullptr);
  std::string line;
  // Glyph widths do not scale exactly with the face size, so the scaled width is only a minimum,
  // and wider rendered lines extend it.
  int width = static_cast<int>(std::ceil(e.width * k));
  for (size_t i = 0; i < lines.size(); ++i) {
    auto [a, b] = lines[i];
    if (b <= a) continue;
    line.assign(e.text, a, b - a);
    rendered[i] = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered[i])
      Log::Warning(std::string("Text could not be rendered: ") + TTF_GetError());
    else
      width = std::max(width, rendered[i]->w);
  }
  const int skip = TTF_FontLineSkip(f);
  const int height = std::max(static_cast<int>(std::ceil(e.height * k)),
                              skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f));
  SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (all) {
    SDL_FillRect(all, nullptr, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      SDL_Surface* ls = rendered[i];
      if (!ls) continue;
      int x = 0;
      if (e.align == TextAlign::Center) x = (width - ls->w) / 2;
      if (e.align == TextAlign::Right) x = width - ls->w;
      // Copies colour and alpha as they are. Blending onto the transparent surface would darken
      // the soft glyph edges.
      SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, static_cast<int>(i) * skip, ls->w, ls->h};
      SDL_BlitSurface(ls, nullptr, all, &dst);
    }
  }
  for (SDL_Surface* ls : rendered)
    if (ls) SDL_FreeSurface(ls);
  if (!all) return;
  e.texture = SDL_CreateTextureFromSurface(renderer_, all);
  SDL_FreeSurface(all);
  // Back to canvas units: 150 pixels at k 1.5 are 100 units.
  e.textureWidth = width / k;
  e.textureHeight = height / k;
  if (!e.texture) return;
  SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.texture, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void TextCache::Evict(long frame, long maxAge) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry exactly maxAge frames old is kept.
    if (frame - it->second.lastUsed > maxAge) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
