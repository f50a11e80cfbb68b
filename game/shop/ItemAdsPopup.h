#pragma once
#include <string>

#include "engine/object/Component.h"

class ShopMain;

/// On a popup that offers a booster or a shield for an ad: its watch button buys the shop's ad entry of that kind
/// and closes this popup after a successful purchase.
class ItemAdsPopup : public engine::Component {
 public:
  engine::Ref<ShopMain> shopMain;
  /// "booster" or "shield"; anything else does nothing.
  std::string itemType;

  void WatchAd();
  void Reflect(engine::Reflector& r) override;
};
