/*
 * Keeps the offer in step with two model values: a new catalogue replaces the offered entry
 * through Offer, and a change of pearls only recomputes whether the button can be tapped. Buy
 * passes the entry to the ShopManager and announces a successful purchase with a core message.
 */
#include "game/shop/HeartShopOffer.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/Wiring.h"
#include "game/server/YorlaAPIModel.h"
#include "game/shop/ItemEntry.h"
#include "game/shop/ShopManager.h"
#include "game/translation/YorlaTranslationService.h"

YORLA_TYPE(HeartShopOffer, engine::Component, aPIModel, offer, buyButton, caption, price)
    .Method("Buy", &HeartShopOffer::Buy);

// Texts it translates in code: each needs an entry in every dictionary.
[[maybe_unused]] const bool kWiring =
    Wiring::Declare<HeartShopOffer>([](const HeartShopOffer&, Wiring& w) { w.Captions("buy {n} hearts"); });

void HeartShopOffer::Start() {
  if (!aPIModel) throw std::out_of_range(ToString() + ": no aPIModel");
  aPIModel->itemGroupList
      ->Subscribe([this](const std::shared_ptr<YorlaAPI::ItemGroupList>& groups) {
        Offer(groups ? ShopManager::FirstItemOf(*groups, "heart", "pearl") : nullptr);
      })
      .AddTo(this);
  aPIModel->pearl
      ->Subscribe([this](const int&) {
        if (engine::Button* b = buyButton.get()) b->interactable = Affordable();
      })
      .AddTo(this);
}

void HeartShopOffer::Offer(std::shared_ptr<YorlaAPI::ShopItem> item) {
  // Stored first because Affordable reads it; with null the button is disabled as well as the node
  // hidden.
  offered_ = std::move(item);
  if (engine::Node* n = offer.get()) n->SetActive(offered_ != nullptr);
  if (engine::Button* b = buyButton.get()) b->interactable = Affordable();
  if (!offered_) return;
  if (engine::Text* t = caption.get())
    t->text = YorlaTranslationService::TranslateCount("buy {n} hearts", "Buy {n} hearts", offered_->quantity);
  ShowPayment(*offered_, price.get(), nullptr);
}

// Holding exactly the price is enough: 10 pearls buy an entry priced 10.
bool HeartShopOffer::Affordable() const { return offered_ && aPIModel && aPIModel->pearl->Value() >= offered_->price; }

void HeartShopOffer::Buy() {
  if (!offered_ || buying_) return;
  if (!Affordable()) {
    engine::Log::Info("Not enough pearl");
    return;
  }
  ShopManager* manager = ShopManager::OfCore();
  // Leaves before `buying_` is set, so a missing manager does not block later taps.
  if (!manager) return;
  // Set before the call, so that a callback run at once inside PurchaseItem can clear it for good.
  buying_ = true;
  manager->PurchaseItem(offered_, [self = engine::Ref<HeartShopOffer>(this)](bool success) {
    HeartShopOffer* o = self.get();
    // The popup may be gone by the time the purchase is answered.
    if (!o) return;
    // Cleared on failure too, so the player can try again.
    o->buying_ = false;
    if (!success) return;
    auto* sender = o->GetComponent<CoreMessageSender>();
    if (!sender) sender = o->node().AddComponent<CoreMessageSender>();
    sender->SendCoreMessage(CoreMessage::SUCCESS_PURCHASE_HEART);
  });
}
