#pragma once
#include <vector>

#include "engine/object/Component.h"

class Ball;
class BackgroundColors;
class MapGenerateData;
class ObstacleChunkList;
class TierManager;
struct TierData;

/// Builds the race course upward from the start line when the race scene starts: a chunk per level of the tier's
/// sequence at even spacing, a checkpoint under each, the end line above the last, and the backdrop at the end.
class MapGenerator : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  MapGenerateData* SelectGenerateData(const TierData& tier) const;
  void GenerateMap(const std::vector<int>& level);

  int distanceToNext = 50;
  int safeDistance = 10;
  engine::Ref<Ball> playerBall;
  std::vector<ObstacleChunkList*> chunkLists;
  std::vector<MapGenerateData*> generateDataList;
  engine::Ref<engine::Node> endLine;
  std::vector<engine::Ref<engine::Node>> checkPoints;
  std::vector<engine::Ref<engine::Node>> endlineFX;
  engine::Ref<engine::Node> ocean, sky;
  BackgroundColors* backgroundColors = nullptr;
  engine::Ref<TierManager> tierManager;
  /// The tier value the course was built for (WOOD when nobody is signed in yet).
  int builtForTier = 0;
};

/// Writes a label's text on a checkpoint (the first text component among its children).
void SetNodeLabel(engine::Node& node, const std::string& text);
