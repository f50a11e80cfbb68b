/*
 * Chooses the text's face once at start, so changing fontType later has no effect on text already
 * set up.
 */
#include "game/core/FontSetter.h"

#include <stdexcept>

#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"

YORLA_TYPE(FontSetter, engine::Component, fontType, fontSet);

void FontSetter::Start() {
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  if (!fontSet) throw std::out_of_range(ToString() + ": fontSet is not set");
  text->font = fontType == FontType::BOLD ? fontSet->bold : fontSet->normal;
}
