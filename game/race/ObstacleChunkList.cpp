/*
 * Picks one prefab of the list at random and instantiates it.
 */
#include "game/race/ObstacleChunkList.h"

#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"

YORLA_TYPE(ObstacleChunkList, engine::Asset, obstacleList);

engine::Node* ObstacleChunkList::GenerateRandomChunk(engine::Vec3 position, float rotation,
                                                     engine::Node* parent) const {
  // The upper bound is exclusive, so indexes run to size - 1; an empty list makes at() throw.
  int k = engine::Random::Range(0, static_cast<int>(obstacleList.size()));
  return engine::Instantiate(obstacleList.at(static_cast<size_t>(k)), position, rotation, parent);
}
