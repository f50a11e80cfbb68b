#pragma once
// Tween shortcuts for sprites; like the node ones they end silently when the sprite is destroyed.
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/ValueTween.h"

namespace engine::tween {

inline Tween ColorTo(SpriteRenderer& s, Color end, float duration) {
  SpriteRenderer* p = &s;
  return To<Color>(
      s.Token(), [p] { return p->color; }, [p](Color c) { p->color = c; }, end, duration);
}

inline Tween FadeTo(SpriteRenderer& s, float alpha, float duration) {
  SpriteRenderer* p = &s;
  return To<float>(
      s.Token(), [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha, duration);
}

}  // namespace engine::tween
