/*
 * Captures the node's scale on enable, loops a two-part scale sequence from it, and writes it back
 * on disable.
 */
#include "game/showcase/PulseLoop.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/tween/NodeTweens.h"

YORLA_TYPE(PulseLoop, engine::Component, scale, period);

void PulseLoop::OnEnable() {
  namespace tw = engine::tween;
  rest_ = node().localScale();
  // A period of 2 gives one second each way; zero or less gives half a second each way.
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
