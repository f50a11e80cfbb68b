#pragma once
// Tween shortcuts for a node's transform. Each reads its start value when it starts (after any delay), ends silently
// when the node is destroyed, and returns the Tween for easing, delays, loops and callbacks.
#include "engine/math/Math.h"
#include "engine/object/Node.h"
#include "engine/tween/ValueTween.h"

namespace engine::tween {

/// localScale to `end` over `duration` seconds.
inline Tween ScaleTo(Node& n, Vec3 end, float duration) {
  Node* p = &n;
  return To<Vec3>(
      n.Token(), [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end, duration);
}
/// localScale to (s, s, s).
inline Tween ScaleTo(Node& n, float s, float duration) { return ScaleTo(n, Vec3{s, s, s}, duration); }

/// localPosition to `end`. On a UI node this moves its anchoredPosition by the same amount.
inline Tween LocalMoveTo(Node& n, Vec3 end, float duration) {
  Node* p = &n;
  return To<Vec3>(
      n.Token(), [p] { return p->localPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); }, end, duration);
}
/// localPosition.y only.
inline Tween LocalMoveYTo(Node& n, float y, float duration) {
  Node* p = &n;
  return To<float>(
      n.Token(), [p] { return p->localPosition().y; },
      [p](float v) {
        p->SetLocalPosition({p->localPosition().x, v, p->localPosition().z});
      },
      y, duration);
}
/// World position to `end`.
inline Tween MoveTo(Node& n, Vec3 end, float duration) {
  Node* p = &n;
  return To<Vec3>(
      n.Token(), [p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration);
}
/// World position's y only.
inline Tween MoveYTo(Node& n, float y, float duration) {
  Node* p = &n;
  return To<float>(
      n.Token(), [p] { return p->position().y; },
      [p](float v) {
        Vec3 w = p->position();
        w.y = v;
        p->SetPosition(w);
      },
      y, duration);
}
/// localRotation (degrees) to `end`, the plain numeric way (no shortest path).
inline Tween RotateTo(Node& n, float end, float duration) {
  Node* p = &n;
  return To<float>(
      n.Token(), [p] { return p->localRotation(); }, [p](float v) { p->SetLocalRotation(v); }, end, duration);
}

}  // namespace engine::tween
