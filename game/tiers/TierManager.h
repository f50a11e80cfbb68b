#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierData.h"

/// Keeps the signed-in player's standing as a TierData that the game observes.
class TierManager : public engine::Component {
 public:
  using TierPtr = std::shared_ptr<const TierData>;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  /// Follows the model's raw record from now on (Start does it; tests and code-built scenes may call it early).
  void FollowModel();

  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// The current standing; empty until the model first holds a raw record.
  engine::rx::ReactiveProperty<TierPtr> userTier{nullptr};

 private:
  bool following_ = false;
};
