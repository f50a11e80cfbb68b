#pragma once
#include "engine/object/Component.h"

namespace engine {

/// What a UI component contributes to its node when the canvas walks the tree.
enum class UiPart { Rect, Group, Mask, Graphic, Canvas, Other };

/// Base of the UI components, so the canvas can sort a node's parts in one pass over its components.
class UiBehaviour : public Component {
 public:
  virtual UiPart uiPart() const { return UiPart::Other; }
};

}  // namespace engine
