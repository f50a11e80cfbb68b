#include "game/showcase/LabelWriter.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"

YORLA_TYPE(LabelWriter, engine::Component, label, format, emptyText, trueText, falseText)
    .Method("Show", &LabelWriter::Show)
    .Method("ShowFlag", &LabelWriter::ShowFlag);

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
