/*
 * Keeps the confirmation popup in step with the shop's selection: one subscription made in Start
 * rewrites the widgets for each newly selected entry, and buying hands over to the shop, which
 * holds that selection itself.
 */
#include "game/shop/ShopPopup.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/shop/ItemEntry.h"
#include "game/shop/ShopMain.h"
#include "game/shop/ShopTexts.h"

YORLA_TYPE(ShopPopup, engine::Component, detail, price, image, shop, shopPopupSpriteSet, payByPearl, payByVideo)
    .Method("Buy", &ShopPopup::Buy);

void ShopPopup::Start() {
  ShopMain* s = shop.get();
  if (!s) throw std::out_of_range(ToString() + ": no shop");
  s->selectedItem
      .Subscribe([this](const std::shared_ptr<YorlaAPI::ShopItem>& item) {
        // With nothing selected the widgets keep the previous entry's contents.
        if (!item) return;
        ShowShopText(detail.get(), item->detail);
        if (engine::Text* p = price.get()) p->text = item->priceString;
        // The key takes the untranslated detail, so the lookup doesn't depend on the player's
        // language; without a matching sprite the old picture stays.
        if (engine::Image* img = image.get(); img && shopPopupSpriteSet)
          if (const engine::Sprite* sp = shopPopupSpriteSet->GetSprite(item->item_type + "_" + item->detail))
            img->sprite = const_cast<engine::Sprite*>(sp);
        ShowPayment(*item, payByPearl.get(), payByVideo.get());
      })
      .AddTo(this);
}

void ShopPopup::Buy() {
  if (ShopMain* s = shop.get()) s->PurchaseSelectedItem();
}
