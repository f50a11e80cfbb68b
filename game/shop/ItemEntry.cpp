/*
 * Fills a shop tile from a catalogue entry: its click action, amount or detail text, payment node
 * and picture. ShowPayment stands apart from the tile so that HeartShopOffer can use it too.
 */
#include "game/shop/ItemEntry.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/shop/ShopMain.h"
#include "game/shop/ShopTexts.h"
#include "game/translation/YorlaTranslator.h"

YORLA_TYPE(ItemEntry, engine::Component, detail, payByPearl, payByVideo, itemSpriteSet);

void ShowPayment(const YorlaAPI::ShopItem& item, engine::Node* pearl, engine::Node* video) {
  // Lower-cased, so "Pearl" matches as well; a kind other than "pearl" or "ad" hides both nodes.
  const std::string by = YorlaTranslator::Lower(item.paid_by);
  if (pearl) {
    pearl->SetActive(by == "pearl");
    if (auto* t = pearl->GetComponentInChildren<engine::Text>(true)) t->text = "x " + std::to_string(item.price);
  }
  if (video) video->SetActive(by == "ad");
}

engine::Image* ItemEntry::image() const { return GetComponent<engine::Image>(); }

void ItemEntry::ReflectShopItem(ShopMain& shop, std::shared_ptr<YorlaAPI::ShopItem> item) {
  if (!item) return;
  myItem = item;
  // Reflected again for a new catalogue, the tile keeps one action: the latest entry's.
  button_.Reset(GetComponent<engine::Button>());
  if (engine::Button* b = button_.get()) {
    b->onClick.RemoveListener(this);
    b->onClick.AddListener(this, [this, s = engine::Ref<ShopMain>(&shop)] {
      // Reads `myItem` at the time of the click, not the entry known when the listener was added.
      if (ShopMain* m = s.get()) m->SelectItem(myItem);
    });
  }
  if (engine::Text* d = detail.get())
    d->text = item->detail.empty() ? "x " + std::to_string(item->quantity) : ShopText(item->detail);
  ShowPayment(*item, payByPearl.get(), payByVideo.get());
  const std::string type = YorlaTranslator::Lower(item->item_type);
  // A heart entry of quantity 5 gives "heart_5", while boosters and shields use one picture for
  // all amounts. An unknown type or a missing sprite keeps the current picture.
  std::string tag;
  if (type == "heart")
    tag = "heart_" + std::to_string(item->quantity);
  else if (type == "heart_free")
    tag = "heart_free_" + item->detail;
  else if (type == "booster")
    tag = "booster_10";
  else if (type == "shield")
    tag = "shield_10";
  engine::Image* img = image();
  if (!tag.empty() && img && itemSpriteSet) {
    if (const engine::Sprite* s = itemSpriteSet->GetSprite(tag)) img->sprite = const_cast<engine::Sprite*>(s);
  }
}

void ItemEntry::OnDestroy() {
  // The listener captures `this`, so it must not stay on a button that outlives the tile.
  if (engine::Button* b = button_.get()) b->onClick.RemoveListener(this);
}
