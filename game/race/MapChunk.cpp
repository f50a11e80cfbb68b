/*
 * Copies settings from the chunk root into the obstacles present below it at the time of the call,
 * so MapGenerator calls both setters after instantiating the chunk.
 */
#include "game/race/MapChunk.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/race/Ball.h"
#include "game/race/Obstacle.h"

YORLA_TYPE(MapChunk, engine::Component);

void MapChunk::SetPlayerBall(Ball* player) {
  for (auto* o : node().GetComponentsInChildren<Obstacle>(true)) o->playerBall.Reset(player);
}

void MapChunk::SetTier(int tier) {
  for (auto* o : node().GetComponentsInChildren<Obstacle>(true)) o->destroyedAfterPlayerPassed = tier > 4;
}
