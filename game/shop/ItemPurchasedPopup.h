#pragma once
#include "game/popups/EventPopupContent.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ItemPurchasedEventPopup;
class SpriteSet;

/// Fills the announcement of a purchase: the item's picture and "SHIELD X 3", "BOOSTER X 1" or "ENJOY FREE HEART!".
class ItemPurchasedPopup : public EventPopupContent {
 public:
  engine::Ref<engine::Image> itemImage;
  engine::Ref<engine::Text> description;
  /// Pictures by item_type ("shield", "booster") and "heart_free_" + detail. Scene setting.
  SpriteSet* itemPurchasedImageSet = nullptr;

  void ReflectItemPurchasedEvent(const ItemPurchasedEventPopup& itemPurchasedEventPopup);
  /// Other kinds of record are ignored.
  void ReflectEvent(const EventPopup& record) override;
  void Reflect(engine::Reflector& r) override;
};
