#pragma once
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/Reflect.h"

namespace engine {
class Text;
}

/// Writes a value into a label through a format, for scene events that carry a text (an input field's
/// onValueChanged wired to "Show"): "Hello, {v}!" with "Mina" reads "Hello, Mina!".
class LabelWriter : public engine::Component {
 public:
  /// Where the text goes. Scene setting.
  engine::Ref<engine::Text> label;
  /// "{v}" is replaced by the value. Scene setting.
  std::string format = "{v}";
  /// What the label reads for an empty value (a cleared field). Scene setting.
  std::string emptyText;

  /// Writes `value` into the label.
  void Show(std::string value);

  void Reflect(engine::Reflector& r) override;
};
