#pragma once
#include <string>

#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

/// Counts the clicks of a button and writes the count into a text ("Tapped 3").
class ClickCounter : public engine::Component {
 public:
  /// The button counted; left empty, the button on this node. Scene setting.
  engine::Ref<engine::Button> button;
  /// Where the count is written. Scene setting.
  engine::Ref<engine::Text> label;
  /// What the label reads after a click; "{n}" is replaced by the count. Scene setting.
  std::string format = "Tapped {n}";

  int count() const { return count_; }
  /// One more click (the button's listener; scene events may call it as "Count").
  void Count();
  /// Back to zero; the label shows the zero count.
  void ResetCount();

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show();
  int count_ = 0;
  engine::Ref<engine::Button> listening_;  // the button our listener sits on, to take it off again
};
