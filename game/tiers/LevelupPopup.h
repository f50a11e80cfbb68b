#pragma once
#include "engine/object/Component.h"
#include "game/popups/EventPopupContent.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;
class LevelUpEventPopup;

/// The contents of the level-up popup: the step before and after, as "WOOD 9" texts and step pictures.
class LevelupPopup : public EventPopupContent {
 public:
  void ReflectLevelupEvent(const LevelUpEventPopup& lu);
  void ReflectEvent(const EventPopup& record) override;
  void Reflect(engine::Reflector& r) override;

  /// The 45 unranked step pictures by position (9 * tier + 8 - level). Scene settings.
  SpriteSet* levelUpPopupSpriteSet = nullptr;
  engine::Ref<engine::Text> text_before;
  engine::Ref<engine::Text> text_after;
  engine::Ref<engine::Image> img_before;
  engine::Ref<engine::Image> img_after;
};
