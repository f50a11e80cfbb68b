#pragma once
#include <vector>

#include "engine/object/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;
class TierManager;

/// The unranked ladder (WOOD to GOLD): which tiers and arrows the player has reached, the level gauge and the
/// tier's name.
class UnrankPanel : public engine::Component {
 public:
  /// Scene settings; an unset tier manager is the one CoreSystem holds.
  engine::Ref<TierManager> tierManager;
  engine::Ref<engine::Text> tierText;
  engine::Ref<engine::Image> tierGaugeBackground;
  /// One pip per level.
  std::vector<engine::Ref<engine::Image>> tierGauge;
  /// One entry per unranked tier, by tier value.
  std::vector<engine::Ref<engine::Image>> arrows;
  std::vector<engine::Ref<engine::Image>> tierChart;
  /// One picture per tier, by tier value.
  SpriteSet* tierSpriteSet = nullptr;
  /// By position: 2 x tier for a tier not reached, 2 x tier + 1 for a reached one, 11 an arrow ahead, 12 an arrow
  /// reached; and the pictures tagged "bottom_gauge_badge" and "bottom_gauge_medal".
  SpriteSet* unrankedChart = nullptr;

  static constexpr int arrowAhead = 11;
  static constexpr int arrowReached = 12;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  void Show(int tier, int level);
};
