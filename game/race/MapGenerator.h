#pragma once
#include <string>
#include <vector>

#include "engine/object/Component.h"

class Ball;
class BackgroundColors;
class MapGenerateData;
class ObstacleChunkList;
class TierManager;
struct TierData;

/// Builds the race course upward from the start line when the race scene starts: a chunk per level of the tier's
/// sequence at even spacing, a checkpoint under each, the end line above the last, and the backdrop at the end in
/// colours drawn for the race.
class MapGenerator : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  MapGenerateData* SelectGenerateData(const TierData& tier) const;
  void GenerateMap(const std::vector<int>& level);
  /// The index of the chunk whose stretch (from its checkpoint up to the next one) holds height `y`: -1 below the
  /// first checkpoint, the number of chunks from the end line on.
  int ChunkIndexAt(float y) const;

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
  /// The template name of every chunk laid, bottom up.
  std::vector<std::string> chunkNames;
};

/// Writes a label's text on a checkpoint (the first text component among its children).
void SetNodeLabel(engine::Node& node, const std::string& text);
