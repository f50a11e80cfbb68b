/*
 * Hands out two shared font faces, created on first request, and opens them through SDL_ttf at the
 * pixel sizes asked for. Normal and Bold locate the file, while At does the opening and keeps the
 * result per size. The serializer turns scene strings into these same pointers.
 */
#include "engine/render/Font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/render/FontFiles.h"

namespace engine {
namespace {
// Where Debian's fonts-nanum puts them, for a system whose fontconfig does not list them.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/nanum/";

Font*& Slot(int i) {
  static Font* faces[2] = {nullptr, nullptr};
  return faces[i];
}
}  // namespace

Font* Font::Normal() {
  if (!Slot(0))
    Slot(0) = new Font("NanumGothic", FindFontFile("NanumGothic", false, std::string(kFontDir) + "NanumGothic.ttf"));
  return Slot(0);
}

Font* Font::Bold() {
  if (!Slot(1))
    Slot(1) =
        new Font("NanumGothicBold", FindFontFile("NanumGothic", true, std::string(kFontDir) + "NanumGothicBold.ttf"));
  return Slot(1);
}

Font* Font::Get(std::string_view name) {
  if (name == "NanumGothic") return Normal();
  if (name == "NanumGothicBold") return Bold();
  Log::Warning("Unknown font \"" + std::string(name) + "\"");
  return nullptr;
}

TTF_Font* Font::At(int pixelSize) const {
  // Clamping comes before the lookup, so sizes 1500 and 1024 share one cached entry.
  pixelSize = std::clamp(pixelSize, 1, 1024);
  for (auto& [size, f] : sizes_)
    if (size == pixelSize) return f;
  // Checked after the cache: once an open has failed, sizes already open still work, but new ones
  // return null without another try or warning.
  if (failed_) return nullptr;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    failed_ = true;
    Log::Warning(std::string("Fonts unavailable: ") + TTF_GetError());
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFont(file_.c_str(), pixelSize);
  if (!f) {
    failed_ = true;
    Log::Warning("Font " + name_ + " could not be opened from " + file_ + ": " + TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  sizes_.emplace_back(pixelSize, f);
  return f;
}

void Serializer<Font*>::Read(const json& j, Font*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string() || j.get<std::string>().rfind("font:", 0) != 0) ctx.Fail("expected \"font:Name\"");
  std::string name = j.get<std::string>().substr(5);
  // Checked before Get, so a wrong name in scene data is reported through ctx and not just logged.
  if (name != "NanumGothic" && name != "NanumGothicBold") ctx.Fail("unknown font \"" + name + "\"");
  v = Font::Get(name);
}

}  // namespace engine
