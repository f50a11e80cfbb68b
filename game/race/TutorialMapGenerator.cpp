/*
 * Instantiates each tutorial chunk under this node, hands it the player's ball and sets the
 * matching checkpoint's height `safeDistance` lower.
 */
#include "game/race/TutorialMapGenerator.h"

#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"
#include "game/race/Ball.h"
#include "game/race/MapChunk.h"
#include "game/race/ObstacleChunkList.h"

YORLA_TYPE(TutorialMapGenerator, engine::Component, distanceToNext, safeDistance, playerBall, tutorialChunkList,
           checkPoints);

void TutorialMapGenerator::Start() {
  if (!tutorialChunkList) return;
  for (size_t i = 0; i < tutorialChunkList->obstacleList.size(); ++i) {
    // Index times the entry's own spacing, not a running sum: the defaults give 0, 50, 140 and
    // 165. A list longer than `distanceToNext` throws std::out_of_range.
    float y = static_cast<float>(i) * static_cast<float>(safeDistance + distanceToNext.at(i));
    engine::Node* chunk = engine::Instantiate(tutorialChunkList->obstacleList[i], {0, y, 0}, 0, &node());
    if (auto* mc = chunk->GetComponent<MapChunk>()) mc->SetPlayerBall(playerBall.get());
    checkPoints.at(i)->SetPosition({0, y - safeDistance, 0});
  }
}
