#pragma once
#include <vector>

#include "engine/object/Component.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine
class SpriteSet;
class TierManager;

/// The ranked chart: one row per ranked tier, PRO at the bottom, each labelled with the rating it starts at; the
/// player's row is lit.
class RankedPanel : public engine::Component {
 public:
  /// Scene settings; an unset tier manager is the one CoreSystem holds.
  engine::Ref<TierManager> tierManager;
  /// The rectangle holding the rows; its height is made to fit them.
  engine::Ref<engine::RectTransform> rankingChart;
  /// Row k stands for tier PRO + k.
  std::vector<engine::Ref<engine::Image>> tierChartImages;
  /// Pictures tagged with the lower-case tier name and "_on" or "_off" ("pro_on").
  SpriteSet* rankedChartSpriteSet = nullptr;
  /// Vertical gap between rows.
  float gap = 5;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  void Light(int tier);
};
