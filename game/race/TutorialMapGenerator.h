#pragma once
#include <vector>

#include "engine/object/Component.h"

class Ball;
class ObstacleChunkList;

/// Lays out the tutorial course: the tutorial chunks in list order with their own spacing. Nothing else is moved.
class TutorialMapGenerator : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  std::vector<int> distanceToNext{30, 40, 60, 45};
  int safeDistance = 10;
  engine::Ref<Ball> playerBall;
  ObstacleChunkList* tutorialChunkList = nullptr;
  std::vector<engine::Ref<engine::Node>> checkPoints;
};
