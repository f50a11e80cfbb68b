#include "game/showcase/PulseLoop.h"

#include "engine/object/Node.h"
#include "engine/object/TypeRegistry.h"
#include "engine/tween/NodeTweens.h"

YORLA_COMPONENT(PulseLoop);

void PulseLoop::Reflect(engine::Reflector& r) {
  Component::Reflect(r);
  r("scale", scale);
  r("period", period);
}

void PulseLoop::OnEnable() {
  namespace tw = engine::tween;
  rest_ = node().localScale();
  const float half = period > 0 ? period * 0.5f : 0.5f;
  pulse_ = tw::MakeSequence(Token());
  pulse_.Append(tw::ScaleTo(node(), rest_ * scale, half).SetEase(tw::Ease::InOutSine))
      .Append(tw::ScaleTo(node(), rest_, half).SetEase(tw::Ease::InOutSine));
  pulse_.SetLoops(-1);
}

void PulseLoop::OnDisable() {
  pulse_.Kill();
  node().SetLocalScale(rest_);
}
