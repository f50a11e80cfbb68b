/*
 * Lays out the ranked chart once and then recolours it as the player's standing changes. Start
 * spaces the rows by the first row's height, writes their labels, sizes the chart and subscribes;
 * Light repaints all rows each time, so the row the player left goes dark without having to be
 * remembered.
 */
#include "game/leaderboard/RankedPanel.h"

#include <string>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderboardShow.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(RankedPanel, engine::Component, tierManager, rankingChart, tierChartImages, rankedChartSpriteSet, gap);

namespace {
constexpr int firstRankedTier = static_cast<int>(Tier::PRO);
constexpr int ratingPerTier = 500;
const engine::Color lit{1, 0.18f, 0.505f, 1};
const engine::Color unlit{0, 0, 0, 1};

engine::Text* LabelOf(const engine::Ref<engine::Image>& row) {
  return row ? row->node().GetComponentInChildren<engine::Text>(true) : nullptr;
}
}  // namespace

void RankedPanel::Start() {
  const int n = static_cast<int>(tierChartImages.size());
  if (n == 0) return;
  auto* first = tierChartImages[0] ? tierChartImages[0]->GetComponent<engine::RectTransform>() : nullptr;
  const float h = first ? first->size().y : 0;
  for (int j = 0; j < n; ++j) {
    // Rows are placed from the top down while the vector runs from the bottom up: with seven rows,
    // j = 0 places row 6 at y = 0 and j = 6 places row 0 lowest.
    const int k = n - 1 - j;
    if (!tierChartImages[k]) continue;
    if (auto* rt = tierChartImages[k]->GetComponent<engine::RectTransform>())
      rt->SetAnchoredPosition({0, -(h + gap) * static_cast<float>(j)});
    if (auto* label = LabelOf(tierChartImages[k])) label->text = '+' + std::to_string(ratingPerTier * k);
  }
  // Replaces the computed label of the top row; with seven rows both come to +3000 (500 x 6).
  if (auto* top = LabelOf(tierChartImages[n - 1])) top->text = "+3000";
  if (rankingChart) rankingChart->SetHeight((h + gap) * static_cast<float>(n));

  TierManager* tiers = leaderboard::TiersOf(tierManager);
  if (!tiers) return;
  tiers->userTier
      .Subscribe([this](const TierManager::TierPtr& t) {
        if (t) Light(static_cast<int>(t->tier));
      })
      .AddTo(this);
}

void RankedPanel::Light(int tier) {
  if (!rankedChartSpriteSet) return;
  for (std::size_t k = 0; k < tierChartImages.size(); ++k) {
    const int rowTier = firstRankedTier + static_cast<int>(k);
    // A tier below PRO matches no row, so the whole chart is drawn unlit.
    const bool on = rowTier == tier;
    leaderboard::ShowSprite(
        tierChartImages[k].get(),
        rankedChartSpriteSet->GetSprite(std::string(ToLowerName(static_cast<Tier>(rowTier))) + (on ? "_on" : "_off")));
    if (auto* label = LabelOf(tierChartImages[k])) label->color = on ? lit : unlit;
  }
}
