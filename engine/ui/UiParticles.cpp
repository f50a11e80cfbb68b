/*
 * Draws a particle system's particles as canvas sprites. Awake finds the system and sets its
 * drawnOnCanvas flag, OnDestroy clears it, and Draw sends each particle through the frame's
 * transform and tint.
 */
#include "engine/ui/UiParticles.h"

#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UiMath.h"
#include "engine/ui/UiTree.h"

namespace engine {

YORLA_TYPE(UiParticles, Graphic, particles);

void UiParticles::Awake() {
  if (!particles) particles = GetComponent<ParticleSystem>();
  if (particles) particles->drawnOnCanvas = true;
}

void UiParticles::OnDestroy() {
  if (particles) particles->drawnOnCanvas = false;
}

void UiParticles::Draw(Painter& painter, const UiFrame& frame) {
  ParticleSystem* ps = particles.get();
  if (!ps || !ps->isActiveAndEnabled()) return;
  const Color tint = DrawColor(frame);
  // Only the x scale sizes particles, keeping them square: size 10 on a node scaled (2, 3) draws
  // 20 by 20, while offsets follow both axes.
  const float scale = frame.Scale().x;
  ps->ForEachFromNode([&](Vec2 offset, float size, Color c) {
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    if (c.a <= 0.f) return;
    const Vec2 at = frame.toCanvas.Apply(offset);
    const float px = size * scale;
    painter.DrawSprite(ps->sprite, {at.x - px * 0.5f, at.y - px * 0.5f, px, px}, c);
  });
}

}  // namespace engine
