#pragma once
#include "engine/object/Component.h"

class TierManager;

/// The my-ranking tab: the ranked chart for a player from PRO up, the unranked ladder below.
class MyRankingPanel : public engine::Component {
 public:
  /// Scene settings; an unset tier manager is the one CoreSystem holds.
  engine::Ref<TierManager> tierManager;
  engine::Ref<engine::Node> ranked;
  engine::Ref<engine::Node> unranked;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
