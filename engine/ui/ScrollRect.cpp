/*
 * Moves the content under the finger and lets it glide after release. OnPointerDown() records the
 * starting point, OnDrag() follows the finger and measures speed, and LateUpdate() spends that
 * speed once the drag is over. All movement passes through MoveContent(), which pushes the content
 * back when it would uncover the viewport.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {

YORLA_TYPE(ScrollRect, PointerHandler, content, viewport, horizontal, vertical, inertia, decelerationRate);

namespace {
// How far (canvas units) `inner` must move along one axis to cover `outer`, top or left edge first when it is
// smaller. `lo`/`len` are the axis' start and length.
float CoverOffset(float innerLo, float innerLen, float outerLo, float outerLen) {
  // Example with a viewport from 0 to 100: content from 20 to 220 returns -20, and content from
  // -150 to 50 returns 50.
  if (innerLen <= outerLen) return outerLo - innerLo;
  if (innerLo > outerLo) return outerLo - innerLo;
  if (innerLo + innerLen < outerLo + outerLen) return outerLo + outerLen - (innerLo + innerLen);
  return 0;
}
}  // namespace

Vec2 ScrollRect::MoveContent(Vec2 delta) {
  RectTransform* c = content.get();
  if (!c) return {};
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->SetAnchoredPosition(c->anchoredPosition() + delta);
  RectTransform* view = viewport ? viewport.get() : GetComponent<RectTransform>();
  if (!view) return {};
  // Read after the move above, which is laid out at once, so the overshoot is measured at the new
  // position.
  Rect in = c->rect(), out = view->rect();
  // Canvas offsets (y down) back into the content's parent units (y up).
  Vec2 scale = ParentFrameOf(c->node()).Scale();
  Vec2 fix{horizontal ? CoverOffset(in.x, in.w, out.x, out.w) : 0.f,
           vertical ? CoverOffset(in.y, in.h, out.y, out.h) : 0.f};
  Vec2 held{fix.x != 0 ? 1.f : 0.f, fix.y != 0 ? 1.f : 0.f};
  if (held.x != 0 || held.y != 0) {
    // Canvas pixels of y run down while anchoredPosition runs up, hence the minus sign; a zero
    // scale gives no correction instead of a division by zero.
    Vec2 ui{scale.x > 0 ? fix.x / scale.x : 0.f, scale.y > 0 ? -fix.y / scale.y : 0.f};
    c->SetAnchoredPosition(c->anchoredPosition() + ui);
  }
  return held;
}

void ScrollRect::Clamp() {
  velocity_ = {};
  MoveContent({});
}

void ScrollRect::OnPointerDown(Vec2 p) {
  dragging_ = true;
  velocity_ = {};
  pointerStart_ = p;
  contentStart_ = content ? content->anchoredPosition() : Vec2{};
}

void ScrollRect::OnDrag(Vec2 p) {
  if (!dragging_ || !content) return;
  Vec2 scale = ParentFrameOf(content->node()).Scale();
  // Measured from the press rather than the last frame, so movement lost at an edge does not build
  // up an offset between finger and content.
  Vec2 moved = p - pointerStart_;
  Vec2 target = contentStart_ + Vec2{scale.x > 0 ? moved.x / scale.x : 0.f, scale.y > 0 ? -moved.y / scale.y : 0.f};
  Vec2 before = content->anchoredPosition();
  MoveContent(target - before);
  float dt = Time::unscaledDeltaTime();
  if (dt > 0) {
    // Uses the distance really covered after the hold, so pushing against an edge or resting the
    // finger bleeds the speed away.
    Vec2 v = (content->anchoredPosition() - before) / dt;
    velocity_ = math::Lerp(velocity_, v, dt * 10);
  }
}

void ScrollRect::OnPointerUp(Vec2) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  if (dragging_ || !content) return;
  float dt = Time::unscaledDeltaTime();
  if (!inertia || dt <= 0 || (velocity_.x == 0 && velocity_.y == 0)) return;
  // The power makes slowing independent of frame rate: at 0.135, a speed of 1000 is 135 after one
  // second, however many frames that took.
  velocity_ = velocity_ * std::pow(decelerationRate, dt);
  // Exponential decay would take very long to reach zero, so speeds below one unit per second end
  // the glide.
  if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
  if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
  Vec2 held = MoveContent(velocity_ * dt);
  // An axis stopped at an edge loses its speed while the other glides on.
  if (held.x != 0) velocity_.x = 0;
  if (held.y != 0) velocity_.y = 0;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

}  // namespace engine
