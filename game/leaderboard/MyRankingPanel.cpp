/*
 * Switches between two nodes each time the tier manager publishes a standing, so a promotion
 * during the session changes the tab at once.
 */
#include "game/leaderboard/MyRankingPanel.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/leaderboard/LeaderboardShow.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(MyRankingPanel, engine::Component, tierManager, ranked, unranked);

void MyRankingPanel::Start() {
  TierManager* tiers = leaderboard::TiersOf(tierManager);
  if (!tiers) return;
  tiers->userTier
      .Subscribe([this](const TierManager::TierPtr& t) {
        if (!t) return;
        // Tier value 4 still shows the unranked node and 5 is the first to show the ranked one.
        const bool isRanked = static_cast<int>(t->tier) > 4;
        if (ranked) ranked->SetActive(isRanked);
        if (unranked) unranked->SetActive(!isRanked);
      })
      .AddTo(this);
}
