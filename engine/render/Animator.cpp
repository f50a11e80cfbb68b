/*
 * Plays procedural motion, scaling and alpha pulses on nodes while their boolean parameters allow
 * it. LateUpdate works out an absolute value for each running animation, and Apply moves, turns or
 * scales the node only by the step from the value kept in `applied`, so changes by other code
 * survive. Stopping takes the same route with a neutral value, which takes the effect back out.
 * Entries of state_ pair with animations by index.
 */
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

namespace engine {

YORLA_STRUCT(ProceduralAnimation, kind, parameter, target, amplitude, frequency, axis)
YORLA_STRUCT(AnimatorParameter, name, value)

YORLA_TYPE(Animator, Component, parameters, animations)
    .Method("SetTrue", &Animator::SetTrue)
    .Method("SetFalse", &Animator::SetFalse);

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& p : parameters)
    if (p.name == name) {
      p.value = value;
      return;
    }
  parameters.push_back({std::string(name), value});
}

bool Animator::GetBool(std::string_view name) const {
  for (auto& p : parameters)
    if (p.name == name) return p.value;
  return false;
}

bool Animator::HasParameter(std::string_view name) const {
  for (auto& p : parameters)
    if (p.name == name) return true;
  return false;
}

Node* Animator::TargetOf(const ProceduralAnimation& a) const {
  Node* t = a.target.get();
  return t ? t : &node();
}

namespace {
// The value at which a kind has no effect: offset 0, angle 0, sine 0 (a scale factor of 1) or
// alpha 1.
float Neutral(AnimationKind k) { return k == AnimationKind::Flash ? 1.f : 0.f; }
float SquashFactor(float amplitude, float axis, float sine) { return 1.f + amplitude * axis * sine; }
}  // namespace

void Animator::Apply(size_t i, float value) {
  const ProceduralAnimation& a = animations[i];
  Running& s = state_[i];
  Node* n = s.node.get();
  switch (a.kind) {
    case AnimationKind::Bob:
      if (n) n->SetLocalPosition(n->localPosition() + Vec3{0, value - s.applied, 0});
      break;
    case AnimationKind::Spin:
      // When the value wraps from 350 to 5 this turns by -345 degrees, which ends in the same pose
      // as +15.
      if (n) n->Rotate(value - s.applied);
      break;
    case AnimationKind::Squash:
      if (n) {
        // With amplitude 0.1, axis (1, -1) and the sine going from 0.5 to 1, x swaps factor 1.05
        // for 1.1 and y swaps 0.95 for 0.9.
        float ox = SquashFactor(a.amplitude, a.axis.x, s.applied), nx = SquashFactor(a.amplitude, a.axis.x, value);
        float oy = SquashFactor(a.amplitude, a.axis.y, s.applied), ny = SquashFactor(a.amplitude, a.axis.y, value);
        // Scales divide out last frame's factor, so a factor that reached 0 cannot be undone: skip it.
        Vec3 scale = n->localScale();
        if (std::fabs(ox) > 1e-4f && std::fabs(nx) > 1e-4f) scale.x = scale.x / ox * nx;
        if (std::fabs(oy) > 1e-4f && std::fabs(ny) > 1e-4f) scale.y = scale.y / oy * ny;
        n->SetLocalScale(scale);
      }
      break;
    case AnimationKind::Flash:
      if (SpriteRenderer* sr = s.sprite.get()) sr->SetAnimatedAlpha(value);
      break;
  }
  s.applied = value;
}

void Animator::StopAt(size_t i) {
  Apply(i, Neutral(animations[i].kind));
  state_[i].running = false;
}

void Animator::LateUpdate() {
  if (state_.size() != animations.size()) {
    for (size_t i = 0; i < state_.size() && i < animations.size(); ++i)
      if (state_[i].running) StopAt(i);
    state_.assign(animations.size(), Running{});
  }
  const float dt = Time::deltaTime();
  for (size_t i = 0; i < animations.size(); ++i) {
    const ProceduralAnimation& a = animations[i];
    Running& s = state_[i];
    const bool on = a.parameter.empty() || GetBool(a.parameter);
    if (!on) {
      if (s.running) StopAt(i);
      continue;
    }
    if (!s.running) {
      s.running = true;
      s.time = 0.f;
      s.applied = Neutral(a.kind);
      Node* t = TargetOf(a);
      // Resolved once per start: a target changed mid-run counts from the next start, and stopping
      // undoes the node that was animated.
      s.node.Reset(t);
      SpriteRenderer* sr = t->GetComponent<SpriteRenderer>();
      if (!sr) sr = t->GetComponentInChildren<SpriteRenderer>();
      s.sprite.Reset(sr);
    }
    s.time += dt;
    const float w = 2.f * kPi * a.frequency * s.time;
    float value = 0.f;
    switch (a.kind) {
      case AnimationKind::Bob: value = a.amplitude * std::sin(w); break;
      case AnimationKind::Squash: value = std::sin(w); break;
      case AnimationKind::Spin:
        // Kept within one turn so long runs keep their precision.
        value = std::fmod(360.f * a.frequency * s.time, 360.f);
        // After 64 turns whole periods are dropped from the time, which keeps the phase: frequency
        // 2 gets here at 32 s and keeps the remainder of 0.5 s. Frequency 0 never passes the test,
        // so the division is defined.
        if (std::fabs(360.f * a.frequency * s.time) >= 360.f * 64)
          s.time = std::fmod(s.time, 1.f / std::fabs(a.frequency));
        break;
      // Starts at 1 and is lowest half way through the cycle: amplitude 0.4 gives 0.8 at a quarter
      // and 0.6 at the half.
      case AnimationKind::Flash: value = 1.f - a.amplitude * (0.5f - 0.5f * std::cos(w)); break;
    }
    Apply(i, value);
  }
}

void Animator::OnDisable() {
  for (size_t i = 0; i < state_.size() && i < animations.size(); ++i)
    if (state_[i].running) StopAt(i);
}

}  // namespace engine
