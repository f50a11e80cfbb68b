#pragma once
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class Text;
}

/// Writes what a scene event carries into a label: a text through a format (an input field's onValueChanged wired
/// to "Show": "Hello, {v}!" with "Mina" reads "Hello, Mina!"), or an on/off state as one of two texts (a toggle's
/// onValueChanged wired to "ShowFlag").
class LabelWriter : public engine::Component {
 public:
  /// Where the text goes. Scene setting.
  engine::Ref<engine::Text> label;
  /// "{v}" is replaced by the value. Scene setting.
  std::string format = "{v}";
  /// What the label reads for an empty value (a cleared field). Scene setting.
  std::string emptyText;
  /// What the label reads for an on and an off state. Scene settings.
  std::string trueText = "On";
  std::string falseText = "Off";

  /// Writes `value` into the label through the format.
  void Show(std::string value);
  /// Writes the text for `on` into the label.
  void ShowFlag(bool on);

  void Reflect(engine::Reflector& r) override;
};
