#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
namespace YorlaAPI {
class YorlaAPIModel;
}

/// On the out-of-hearts popup, beside the ad: the shop's hearts for pearls. Offers the catalogue's first hearts paid
/// in pearls with their amount and price, hides the offer while the catalogue has none, and can be tapped only while
/// the player holds the price. A purchase sends SUCCESS_PURCHASE_HEART, so the popup's heart effect plays.
class HeartShopOffer : public engine::Component {
 public:
  /// Scene settings: the model, the offer's node (hidden without an entry), its button and texts. The price node
  /// holds the price's text ("x 10").
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  engine::Ref<engine::Node> offer;
  engine::Ref<engine::Button> buyButton;
  engine::Ref<engine::Text> caption;
  engine::Ref<engine::Node> price;

  /// The entry offered; null while the catalogue has none.
  const std::shared_ptr<YorlaAPI::ShopItem>& offered() const { return offered_; }
  /// The button's action: buys the entry through the shop manager; short of the price it logs "Not enough pearl"
  /// and sends nothing. A second tap while a purchase waits is ignored.
  void Buy();

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  void Offer(std::shared_ptr<YorlaAPI::ShopItem> item);
  bool Affordable() const;
  std::shared_ptr<YorlaAPI::ShopItem> offered_;
  bool buying_ = false;
};
