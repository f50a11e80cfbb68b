#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class ShopMain;
class SpriteSet;

/// One tile of the shop: the entry's picture, its amount, and how it is paid. Tapping it selects the entry.
class ItemEntry : public engine::Component {
 public:
  engine::Ref<engine::Text> detail;
  /// Payment markers; `payByPearl` holds the price text.
  engine::Ref<engine::Node> payByPearl;
  engine::Ref<engine::Node> payByVideo;
  /// Pictures by tag ("heart_5", "heart_free_1 hr", "booster_10", "shield_10"). Scene setting.
  SpriteSet* itemSpriteSet = nullptr;
  /// The entry shown.
  std::shared_ptr<YorlaAPI::ShopItem> myItem;

  /// Shows `item` and makes a tap run shop.SelectItem(item).
  void ReflectShopItem(ShopMain& shop, std::shared_ptr<YorlaAPI::ShopItem> item);
  /// The tile's picture (the Image of its node).
  engine::Image* image() const;

  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> button_;
};

/// Shows the payment markers of `item` (shared by the tile and the confirmation popup): "pearl" shows `pearl` with
/// "x " and the price in its text, "ad" shows `video`; both hidden otherwise.
void ShowPayment(const YorlaAPI::ShopItem& item, engine::Node* pearl, engine::Node* video);
