#pragma once
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/Asset.h"

namespace engine {
class Node;
class Prefab;
}  // namespace engine

/// The chunk templates of one difficulty level.
class ObstacleChunkList : public engine::Asset {
 public:
  void Reflect(engine::Reflector& r) override;
  /// A copy of one template drawn uniformly, at `position` with `rotation`, under `parent`.
  engine::Node* GenerateRandomChunk(engine::Vec3 position, float rotation, engine::Node* parent = nullptr) const;

  std::vector<engine::Prefab*> obstacleList;
};
