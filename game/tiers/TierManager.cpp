#include "game/tiers/TierManager.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(TierManager, engine::Component, aPIModel);

void TierManager::Start() { FollowModel(); }

void TierManager::FollowModel() {
  if (following_ || !aPIModel) return;
  following_ = true;
  aPIModel->userTier->Subscribe([this](const std::shared_ptr<YorlaAPI::UserTier>& raw) {
        if (raw) userTier.SetValue(std::make_shared<const TierData>(raw->tier, raw->rating));
      })
      .AddTo(this);
}
