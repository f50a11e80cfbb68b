#pragma once
#include <string>

#include "engine/object/Component.h"
#include "game/popups/EventPopupContent.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;
class TierUpEventPopup;

/// The contents of the tier-up popup: the new tier's picture and name and the reward it brought.
class TierupPopup : public EventPopupContent {
 public:
  /// What a reward record does, in the player's language: "HEART x5" fills the hearts ("Hearts refilled"), "FREE 15
  /// min" makes races free for that long ("Free races for 15 min"); any other record is shown as it is.
  static std::string RewardCaption(const std::string& reward);

  /// Ranked tier: its picture by tag from tierUpPopupSpriteSet on tierImage_ranked. Unranked: the step picture at
  /// 9 * tier + 8 - level of unrankSpriteSet on tierImage_unranked. The name with spaces for underscores; the
  /// reward's icon by the reward's first word (HEART or FREE) and what the reward does (RewardCaption).
  void ReflectTierupEvent(const TierUpEventPopup& tu);
  void ReflectEvent(const EventPopup& record) override;
  void Reflect(engine::Reflector& r) override;

  /// Scene settings.
  engine::Ref<engine::Text> rewardText;
  engine::Ref<engine::Image> rewardImage;
  engine::Ref<engine::Image> tierImage_ranked;
  engine::Ref<engine::Image> tierImage_unranked;
  engine::Ref<engine::Text> tierText;
  SpriteSet* unrankSpriteSet = nullptr;
  SpriteSet* tierUpPopupSpriteSet = nullptr;
};
