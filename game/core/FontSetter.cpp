#include "game/core/FontSetter.h"

#include <stdexcept>

#include "engine/object/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace {
[[maybe_unused]] auto reg = engine::RegisterComponent<FontSetter>("FontSetter");
}

void FontSetter::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("fontType", fontType);
  r("fontSet", fontSet);
}

void FontSetter::Start() {
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  if (!fontSet) throw std::out_of_range(ToString() + ": fontSet is not set");
  text->font = fontType == FontType::BOLD ? fontSet->bold : fontSet->normal;
}
