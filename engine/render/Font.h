#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/Serializer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// A font face of the game: "NanumGothic" (normal) or "NanumGothicBold", both covering Hangul and Latin. The file
/// is the one fontconfig finds for the family, else Debian's fonts-nanum path. Faces live for the whole program run.
/// Main thread only.
class Font {
 public:
  /// The face by name, or null with one Warning line for an unknown name.
  static Font* Get(std::string_view name);
  static Font* Normal();
  static Font* Bold();

  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  /// The face opened at `pixelSize` (canvas units), opened on first use and kept; null when the file cannot be
  /// opened (one Warning line per face).
  TTF_Font* At(int pixelSize) const;

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  Font(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}
  std::string name_, file_;
  mutable std::vector<std::pair<int, TTF_Font*>> sizes_;
  mutable bool failed_ = false;
};

/// "font:NanumGothicBold" in scene data; an unknown face is a data error.
template <>
struct Serializer<Font*> {
  static void Read(const json& j, Font*& v, LoadContext& ctx);
};
template <>
struct Serializer<const Font*> {
  static void Read(const json& j, const Font*& v, LoadContext& ctx) {
    Font* f = nullptr;
    Serializer<Font*>::Read(j, f, ctx);
    v = f;
  }
};

}  // namespace engine
