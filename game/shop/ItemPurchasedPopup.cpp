/*
 * Turns a purchase record into a picture and a line of text. ReflectEvent picks out the purchase
 * records by their dynamic type and hands them on; the item's type then decides both the picture's
 * tag and the wording.
 */
#include "game/shop/ItemPurchasedPopup.h"

#include <algorithm>
#include <cctype>

#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/shop/ShopTexts.h"

YORLA_TYPE(ItemPurchasedPopup, EventPopupContent, itemImage, description, itemPurchasedImageSet);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<ItemPurchasedPopup>([](const ItemPurchasedPopup&, Wiring& w) { w.Captions("ENJOY FREE HEART!"); });

namespace {
std::string Upper(std::string s) {
  // The unsigned char parameter matters: std::toupper is undefined for negative values, which
  // bytes of non-ASCII text can be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

void ItemPurchasedPopup::ReflectEvent(const EventPopup& record) {
  if (auto* purchase = dynamic_cast<const ItemPurchasedEventPopup*>(&record)) ReflectItemPurchasedEvent(*purchase);
}

void ItemPurchasedPopup::ReflectItemPurchasedEvent(const ItemPurchasedEventPopup& event) {
  const YorlaAPI::ShopItem* item = event.itemPurchased.get();
  if (!item) return;
  const bool freeHearts = item->item_type == "heart_free";
  // Free hearts have a picture per duration: the detail "1 hr" gives "heart_free_1 hr", while a
  // shield is looked up as plain "shield".
  const std::string tag = freeHearts ? item->item_type + "_" + Trimmed(item->detail) : item->item_type;
  // A tag without a sprite leaves the previous picture in place.
  if (engine::Image* img = itemImage.get(); img && itemPurchasedImageSet)
    if (const engine::Sprite* s = itemPurchasedImageSet->GetSprite(tag)) img->sprite = const_cast<engine::Sprite*>(s);
  engine::Text* d = description.get();
  if (!d) return;
  if (item->item_type == "shield" || item->item_type == "booster")
    d->text = Upper(ShopText(item->item_type) + " x " + std::to_string(item->quantity));
  else if (freeHearts)
    d->text = ShopText("ENJOY FREE HEART!");
}
