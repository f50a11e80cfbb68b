/*
 * Compares the bottom edges of a scroll view's content and viewport each frame and shows a sign
 * while more lies below.
 */
#include "game/shop/ScrollHint.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

YORLA_TYPE(ScrollHint, engine::Component, scrollRect, hint);

bool ScrollHint::MoreBelow(const engine::ScrollRect& scroll) {
  const engine::RectTransform* content = scroll.content.get();
  // A scroll view without a viewport of its own is measured by its node's rectangle.
  const engine::RectTransform* viewport =
      scroll.viewport ? scroll.viewport.get() : scroll.node().GetComponent<engine::RectTransform>();
  if (!content || !viewport) return false;
  // Canvas rectangles run downwards: a larger bottom edge lies lower on the screen.
  const engine::Rect c = content->rect(), v = viewport->rect();
  // With the viewport's bottom at 600, content ending at 608 shows no sign and content ending at
  // 609 does.
  return c.y + c.h > v.y + v.h + kMargin;
}

void ScrollHint::LateUpdate() {
  const engine::ScrollRect* scroll = scrollRect.get();
  engine::Node* sign = hint.get();
  if (!scroll || !sign) return;
  const bool show = MoreBelow(*scroll);
  // Switches the node just when the state changes, not every frame.
  if (sign->activeSelf() != show) sign->SetActive(show);
}
