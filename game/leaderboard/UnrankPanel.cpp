/*
 * Redraws the whole ladder from the player's tier and rating whenever the tier manager publishes a
 * standing; here the rating serves as the level within the tier. Show keeps no state between
 * calls, so a drop in tier or level is drawn as correctly as a rise.
 */
#include "game/leaderboard/UnrankPanel.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderboardShow.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(UnrankPanel, engine::Component, tierManager, tierText, tierGaugeBackground, tierGauge, arrows, tierChart,
           tierSpriteSet, unrankedChart);

void UnrankPanel::Start() {
  TierManager* tiers = leaderboard::TiersOf(tierManager);
  if (!tiers) return;
  tiers->userTier
      .Subscribe([this](const TierManager::TierPtr& t) {
        if (t) Show(static_cast<int>(t->tier), t->rating);
      })
      .AddTo(this);
}

void UnrankPanel::Show(int tier, int level) {
  if (!unrankedChart || !tierSpriteSet) {
    engine::Log::Error(ToString() + " :: no unrankedChart or tierSpriteSet set; the ladder is not drawn");
    return;
  }
  // Sprite sets too short for the chart are errors of the scene data and surface as out-of-range errors.
  for (std::size_t i = 0; i < tierChart.size(); ++i) {
    const int n = static_cast<int>(i);
    leaderboard::ShowSprite(tierChart[i].get(), unrankedChart->GetSprite(tier >= n ? 2 * n + 1 : 2 * n));
  }
  for (std::size_t i = 0; i < arrows.size(); ++i)
    leaderboard::ShowSprite(arrows[i].get(),
                            unrankedChart->GetSprite(static_cast<int>(i) <= tier ? arrowReached : arrowAhead));
  leaderboard::ShowSprite(tierGaugeBackground.get(),
                          unrankedChart->GetSprite(tier >= 2 ? "bottom_gauge_medal" : "bottom_gauge_badge"));
  const engine::Sprite* own = tierSpriteSet->GetSprite(tier);
  for (std::size_t i = 0; i < tierGauge.size(); ++i) {
    if (!tierGauge[i]) continue;
    leaderboard::ShowSprite(tierGauge[i].get(), own);
    // Levels count from 0: level 0 shows one pip and level 2 shows three.
    tierGauge[i]->node().SetActive(level >= static_cast<int>(i));
  }
  if (tierText) tierText->text = leaderboard::TierCaption(static_cast<Tier>(tier));
}
