/*
 * Lays out the course once, when the scene starts. Start reads the player's tier, draws the
 * backdrop colours, and passes the tier's level sequence to GenerateMap, which places chunks,
 * checkpoints and the end line from one common spacing. ChunkIndexAt later inverts that spacing,
 * so the two formulas must change together.
 */
#include "game/race/MapGenerator.h"

#include <stdexcept>
#include <string>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "game/core/CoreSystem.h"
#include "game/race/BackgroundColors.h"
#include "game/race/Ball.h"
#include "game/race/MapChunk.h"
#include "game/race/MapGenerateData.h"
#include "game/race/ObstacleChunkList.h"
#include "game/tiers/TierManager.h"

// The tier manager, built tier and chunk names are not listed; Start and GenerateMap fill them.
YORLA_TYPE(MapGenerator, engine::Component, distanceToNext, safeDistance, playerBall, chunkLists, generateDataList,
           endLine, checkPoints, endlineFX, ocean, sky, backgroundColors);

// The tier value is the list index; a tier without an entry throws.
MapGenerateData* MapGenerator::SelectGenerateData(const TierData& tier) const {
  return generateDataList.at(static_cast<size_t>(tier.tier));
}

void MapGenerator::Start() {
  if (auto* core = CoreSystem::GetInstance()) tierManager = core->tierManager.get();
  TierData tier;
  if (tierManager && tierManager->userTier.Value()) tier = *tierManager->userTier.Value();
  // Must be set before GenerateMap, which hands it to the chunks.
  builtForTier = static_cast<int>(tier.tier);
  // The backdrop's colours are the race's first draw, before the chunks', in every race of a launch alike.
  if (backgroundColors) backgroundColors->PickForRace();
  GenerateMap(SelectGenerateData(tier)->generateLevel);
}

void MapGenerator::GenerateMap(const std::vector<int>& level) {
  const int n = static_cast<int>(level.size());
  // With the defaults the spacing is 60: chunks start at 0, 60, 120, their checkpoints sit at -10,
  // 50, 110, and five chunks put the end line at 290.
  const float s = static_cast<float>(distanceToNext + safeDistance);
  chunkNames.clear();
  for (int i = 0; i < n; ++i) {
    // The level picks the chunk list, so a level beyond the lists throws.
    ObstacleChunkList* pool = chunkLists.at(static_cast<size_t>(level[static_cast<size_t>(i)]));
    engine::Node* chunk = pool->GenerateRandomChunk({0, i * s, 0}, 0, &node());
    chunkNames.push_back(chunk->name);
    if (auto* mc = chunk->GetComponent<MapChunk>()) {
      mc->SetPlayerBall(playerBall.get());
      mc->SetTier(builtForTier);
    }
    // Checkpoints are existing nodes moved into place, so the scene needs at least one per chunk.
    engine::Node* cp = checkPoints.at(static_cast<size_t>(i)).get();
    if (!cp) throw std::out_of_range("MapGenerator: checkpoint " + std::to_string(i) + " is not set");
    cp->SetPosition({0, i * s - safeDistance, 0});
    SetNodeLabel(*cp, std::to_string(i + 1) + "/" + std::to_string(n));
  }
  // Without an end line the backdrop is neither moved nor coloured, and the colour index does not
  // advance.
  if (!endLine) return;
  endLine->SetPosition({0, n * s - safeDistance, 0});
  const float endY = endLine->position().y;
  for (auto& fx : endlineFX)
    if (fx) fx->SetPosition({fx->position().x, endY - 7, 0});
  if (ocean) ocean->SetPosition(endLine->position());
  if (sky) sky->SetPosition(endLine->position());
  if (backgroundColors && !backgroundColors->colors.empty()) {
    if (ocean)
      if (auto* sr = ocean->GetComponentInChildren<engine::SpriteRenderer>(true))
        sr->color = backgroundColors->GetOceanColor();
    if (sky)
      if (auto* sr = sky->GetComponentInChildren<engine::SpriteRenderer>(true))
        sr->color = backgroundColors->GetSkyColor();
    // Advanced only after ocean and sky have both read their colours.
    backgroundColors->IncreaseIdx();
  }
}

int MapGenerator::ChunkIndexAt(float y) const {
  const float s = static_cast<float>(distanceToNext + safeDistance);
  const float from = y + static_cast<float>(safeDistance);
  // Tested before the cast, which truncates towards zero and would turn a slightly negative
  // quotient into chunk 0.
  if (from < 0) return -1;
  const int i = static_cast<int>(from / s);
  const int n = static_cast<int>(chunkNames.size());
  // With the defaults and five chunks, height 49 gives 0, 50 gives 1, and 290 or more gives 5.
  return i < n ? i : n;
}

void SetNodeLabel(engine::Node& node, const std::string& text) {
  if (auto* t = node.GetComponentInChildren<engine::WorldText>(true)) t->text = text;
}
