/*
 * Plays one pickup effect as a tween sequence: burst, curved flight with a shrink beside it, then
 * a pulse of the counter whose end calls Disappear. PlayFrom calls the stage methods at once to
 * build the sequence, so their direct effects (showing the image, placing the icon, reading the
 * counter's position) happen at that call, not at the stage's turn. `destination` must therefore
 * be set before it.
 */
#include "game/effects/AcquireItemAnimation.h"

#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/PathTween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

YORLA_TYPE(AcquireItemAnimation, engine::Component, destination, myRectTransform, myImage, scaleLargeState, particle);

using engine::tween::Ease;

void AcquireItemAnimation::Start() {
  if (engine::ParticleSystem* p = particle.get()) p->Stop();
}

// (-dy, dx) is the flight turned by a quarter and just as long, so `bend` is a fraction of the
// distance: (0,0,0) to (10,0,0) gives (5,3,0) with 0.3 and (5,-3,0) with -0.3.
engine::Vec3 AcquireItemAnimation::MiddlePoint(engine::Vec3 from, engine::Vec3 to, float bend) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  return {(from.x + to.x) / 2 - dy * bend, (from.y + to.y) / 2 + dx * bend, (from.z + to.z) / 2};
}

engine::tween::Sequence AcquireItemAnimation::PlayFrom(engine::Vec3 source) {
  engine::tween::Sequence s = engine::tween::MakeSequence(node().Token());
  s.Append(Popup(source));
  s.Append(MoveToDestination(source));
  // The shrink takes 0.15 s longer than the flight (0.9 against 0.75), so the icon is still
  // shrinking when it reaches the counter.
  s.Join(engine::tween::ScaleTo(node(), 0.f, kShrinkSeconds).SetEase(Ease::InQuart));
  s.Append(PopDestination());
  return s;
}

engine::tween::Tween AcquireItemAnimation::Popup(engine::Vec3 source) {
  if (engine::Image* img = myImage.get()) img->SetEnabled(true);
  node().SetPosition(source);
  node().SetLocalScale({0, 0, 0});
  if (engine::ParticleSystem* p = particle.get()) {
    p->Play();
    p->Emit(kParticles);
  }
  return engine::tween::ScaleTo(node(), scaleLargeState, kPopupSeconds).SetEase(Ease::OutBack);
}

engine::tween::Tween AcquireItemAnimation::MoveToDestination(engine::Vec3 from) {
  engine::RectTransform* d = destination.get();
  if (!d) throw std::out_of_range(ToString() + ": no destination");
  const engine::Vec3 to = d->node().position();
  const engine::Vec3 middle = MiddlePoint(from, to, engine::Random::Range(-kBend, kBend));
  engine::Node* n = &node();
  return engine::tween::Path(
             node().Token(), [n](engine::Vec3 p) { n->SetPosition(p); }, {from, middle, to}, kFlightSeconds, 10)
      .SetEase(Ease::InQuart);
}

engine::tween::Tween AcquireItemAnimation::PopDestination() {
  engine::RectTransform* d = destination.get();
  if (!d) throw std::out_of_range(ToString() + ": no destination");
  return engine::tween::ScaleTo(d->node(), engine::Vec3{1.3f, 1.3f, 1}, kPulseSeconds)
      .SetEase(Ease::OutBack)
      .OnComplete([self = engine::Ref<AcquireItemAnimation>(this)] {
        // The pulse is a tween of the counter's node, so the icon may be gone when it ends; the
        // Ref then reads null.
        if (AcquireItemAnimation* a = self.get()) a->Disappear();
      });
}

void AcquireItemAnimation::Disappear() {
  if (engine::ParticleSystem* p = particle.get()) p->Stop();
  // Started outside the sequence, which therefore does not wait for the counter to be back at
  // normal size.
  if (engine::RectTransform* d = destination.get())
    engine::tween::ScaleTo(d->node(), engine::Vec3{1, 1, 1}, kPulseSeconds);
  if (engine::Image* img = myImage.get()) img->SetEnabled(false);
}
