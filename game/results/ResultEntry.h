#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine
class SpriteSet;
struct TierData;

/// One row of the results list: the racer's place, name, tier badge, and the tier change that place is worth,
/// with an up or down arrow. The player's row is drawn in white on its own bar.
class ResultEntry : public engine::Component {
 public:
  /// Fills the row for `user` (null: an unnamed racer at WOOD) at 0-based `rank`.
  void ShowResult(const std::shared_ptr<YorlaAPI::User>& user, int rank, bool isPlayer);
  /// The picture of `tier` in tierSpriteSet, tagged by TierData::PictureTag; null when there is none.
  const engine::Sprite* GetTierImage(const TierData& tier) const;
  /// Shows the racer's look (its character's body); nothing drawn without one.
  void ShowLook(const engine::Sprite* body);
  void Reflect(engine::Reflector& r) override;

  /// Scene settings.
  engine::Ref<engine::Text> username;
  engine::Ref<engine::Text> rankText;
  engine::Ref<engine::Text> incrementText;
  engine::Ref<engine::Image> tierBadge;
  engine::Ref<engine::Image> arrow;
  engine::Ref<engine::Image> bar;
  /// The racer's character; may be unset.
  engine::Ref<engine::Image> look;
  SpriteSet* tierSpriteSet = nullptr;
  /// "up", "down", "bar_me", "up_me", "down_me".
  SpriteSet* arrowSpriteSet = nullptr;
};
