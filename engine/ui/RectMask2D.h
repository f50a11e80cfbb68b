#pragma once
#include "engine/ui/UiBehaviour.h"

namespace engine {

/// Clips the drawing and the touches of the node's descendants to the node's rectangle (its bounding box on the
/// canvas when turned). Scroll views put one on their viewport. A disabled component clips nothing.
class RectMask2D : public UiBehaviour {
 public:
  UiPart uiPart() const override { return UiPart::Mask; }
};

}  // namespace engine
