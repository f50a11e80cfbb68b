/*
 * Maps the popup's `itemType` to one of the shop's ad entries and hands it over with this node's
 * Popup. The match is exact, so "Booster" does nothing.
 */
#include "game/shop/ItemAdsPopup.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/popups/Popup.h"
#include "game/shop/ShopMain.h"

YORLA_TYPE(ItemAdsPopup, engine::Component, shopMain, itemType).Method("WatchAd", &ItemAdsPopup::WatchAd);

void ItemAdsPopup::WatchAd() {
  ShopMain* shop = shopMain.get();
  if (!shop) {
    engine::Log::Info(ToString() + " :: no shop to buy from");
    return;
  }
  if (itemType == "booster")
    shop->PurchaseItemByAd(shop->boosterAdItem, GetComponent<Popup>());
  else if (itemType == "shield")
    shop->PurchaseItemByAd(shop->shieldAdItem, GetComponent<Popup>());
}
