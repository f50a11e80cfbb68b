#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ShopMain;
class SpriteSet;

/// The contents of the shop's confirmation popup: the selected entry's picture, amount, price and means of payment.
/// The popup sits among the screen's popups, where it covers the whole screen, not on the shop page.
class ShopPopup : public engine::Component {
 public:
  engine::Ref<engine::Text> detail;
  engine::Ref<engine::Text> price;
  engine::Ref<engine::Image> image;
  engine::Ref<ShopMain> shop;
  /// Pictures by item_type + "_" + detail ("heart_x 5", "heart_free_1 hr"). Scene setting.
  SpriteSet* shopPopupSpriteSet = nullptr;
  engine::Ref<engine::Node> payByPearl;
  engine::Ref<engine::Node> payByVideo;

  /// The buy button: the shop buys the selected entry.
  void Buy();

  void Reflect(engine::Reflector& r) override;
  /// Follows shop.selectedItem (the popup first starts when it is first shown, after a tile was tapped).
  void Start() override;
};
