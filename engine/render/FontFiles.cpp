#include "engine/render/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>

namespace engine {

namespace {

/// The process's own fontconfig set-up, loaded once and freed at exit (fontconfig's shared default, made by FcInit,
/// is never freed and reads as a leak to the sanitizers).
FcConfig* Config() {
  static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                            &FcConfigDestroy);
  return config.get();
}

}  // namespace

std::string FindFontFile(const std::string& family, bool bold, const std::string& fallback) {
  FcConfig* config = Config();
  if (!config) return fallback;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> want(FcPatternCreate(), &FcPatternDestroy);
  if (!want) return fallback;
  FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(want.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(config, want.get(), FcMatchPattern);
  FcDefaultSubstitute(want.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> got(FcFontMatch(config, want.get(), &result),
                                                              &FcPatternDestroy);
  if (!got) return fallback;
  // A face names its family in several languages ("NanumGothic", "나눔고딕"): any of them will do.
  bool same = false;
  FcChar8* name = nullptr;
  for (int i = 0; !same && FcPatternGetString(got.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
    same = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
  FcChar8* file = nullptr;
  if (!same || FcPatternGetString(got.get(), FC_FILE, 0, &file) != FcResultMatch) return fallback;
  return reinterpret_cast<const char*>(file);
}

}  // namespace engine
