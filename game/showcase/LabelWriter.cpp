#include "game/showcase/LabelWriter.h"

#include "engine/object/TypeRegistry.h"
#include "engine/ui/Text.h"

[[maybe_unused]] static auto reg = engine::RegisterComponent<LabelWriter>("LabelWriter")
                                       .Method("Show", &LabelWriter::Show)
                                       .Method("ShowFlag", &LabelWriter::ShowFlag);

void LabelWriter::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("label", label);
  r("format", format);
  r("emptyText", emptyText);
  r("trueText", trueText);
  r("falseText", falseText);
}

void LabelWriter::Show(std::string value) {
  auto* text = label.get();
  if (!text) return;
  if (value.empty()) {
    text->text = emptyText;
    return;
  }
  std::string s = format;
  // Search on after each inserted value, so a value that itself reads "{v}" is not expanded again.
  for (size_t at = s.find("{v}"); at != std::string::npos; at = s.find("{v}", at + value.size()))
    s.replace(at, 3, value);
  text->text = s;
}

void LabelWriter::ShowFlag(bool on) {
  if (auto* text = label.get()) text->text = on ? trueText : falseText;
}
