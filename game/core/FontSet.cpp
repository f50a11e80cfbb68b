#include "game/core/FontSet.h"

#include "engine/object/TypeRegistry.h"

namespace {
[[maybe_unused]] auto reg = engine::RegisterAsset<FontSet>("FontSet");
}

void FontSet::Reflect(engine::Reflector& r) {
  Asset::Reflect(r);
  r("normal", normal);
  r("bold", bold);
}
