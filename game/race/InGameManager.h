#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/time/Routine.h"

class Ball;

/// The race scene's frame-rate setting and fade-in, and the racers of this race (filled by the countdown).
class InGameManager : public engine::Component {
 public:
  InGameManager();
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  engine::Ref<engine::Node> StartFadeInObj;
  std::vector<engine::Ref<Ball>> ballList;

 private:
  engine::Routine FadeIn();
};
