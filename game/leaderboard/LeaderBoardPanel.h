#pragma once
#include "engine/object/Component.h"
#include "game/server/YorlaAPIModel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;
class TierManager;

/// The player strip above both tabs: name, tier, level (or rating, once ranked) and tier picture. Every element is
/// optional.
class LeaderBoardPanel : public engine::Component {
 public:
  /// Scene settings; an unset tier manager is the one CoreSystem holds.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// One picture per tier, by tier value.
  SpriteSet* tierSpriteSet = nullptr;
  engine::Ref<TierManager> tierManager;
  engine::Ref<engine::Text> userNameText;
  engine::Ref<engine::Text> userTierText;
  engine::Ref<engine::Text> userRatingText;
  engine::Ref<engine::Image> userTierImage;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
