/*
 * Runs the shop screen from catalogue to purchase. A new itemGroupList in the model goes to
 * FetchShopItems, which fills and stacks the charts; a tapped tile comes back through SelectItem,
 * and the popup's button calls PurchaseSelectedItem. Pearl purchases go straight to the
 * ShopManager, while ad purchases first send a request message and wait in compDisp for
 * WATCHING_AD_DONE. The outcome arrives in callbacks that may run after the screen is gone, so
 * they hold it by Ref.
 */
#include "game/shop/ShopMain.h"

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/Popup.h"
#include "game/shop/ItemGroupChart.h"
#include "game/shop/ShopManager.h"

using namespace YorlaAPI;

YORLA_TYPE(ShopMain, engine::Component, itemGroupCharts, chartTemplate, shopPopup, aPIModel, noticePopup, notice)
    .Method("PurchaseSelectedItem", &ShopMain::PurchaseSelectedItem);

[[maybe_unused]] const bool kWiring = Wiring::Declare<ShopMain>([](const ShopMain&, Wiring& w) {
  for (CoreMessage request : {CoreMessage::WATCH_AD_HEART_SHOP, CoreMessage::WATCH_AD_SHIELD_SHOP,
                              CoreMessage::WATCH_AD_BOOSTER_SHOP, CoreMessage::WATCH_AD_FOR_ITEM})
    w.Asks(request, CoreMessage::WATCHING_AD_DONE);
  w.Captions(ShopMain::kAdLimitReached);
});

namespace {
constexpr float kTop = -25;
constexpr float kChartGap = 10;
constexpr float kNoticeGap = 20;

void Close(const engine::Ref<Popup>& popup) {
  if (Popup* p = popup.get()) p->Close();
}
}  // namespace

void ShopMain::Start() {
  if (!aPIModel) throw std::out_of_range(ToString() + ": no aPIModel");
  aPIModel->itemGroupList
      ->Subscribe([this](const std::shared_ptr<ItemGroupList>& list) {
        // A null list, as before the catalogue has loaded, leaves the layout as it is.
        if (list) FetchShopItems(*list);
      })
      .AddTo(this);
}

// Clear drops the waiting subscription but keeps the container usable for when the shop is shown
// again; Dispose in OnDestroy is final.
void ShopMain::OnDisable() { compDisp.Clear(); }

void ShopMain::OnDestroy() { compDisp.Dispose(); }

void ShopMain::SelectItem(std::shared_ptr<ShopItem> item) {
  // The selection must be set before the popup opens, since PurchaseSelectedItem reads it from
  // there.
  selectedItem.SetValue(std::move(item));
  if (Popup* p = shopPopup.get()) p->Show();
}

bool ShopMain::CheckItemType(const ShopItem& item, const std::string& assumedType) {
  return item.item_type == assumedType;
}

void ShopMain::SendCoreMessage(CoreMessage msg) {
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(msg);
}

void ShopMain::PurchaseSelectedItem() {
  std::shared_ptr<ShopItem> item = selectedItem.Value();
  if (!item) return;
  if (item->paid_by == "pearl") {
    // A balance equal to the price is enough: 10 pearls buy an entry that costs 10. When they fall
    // short the popup stays open.
    if (!aPIModel || aPIModel->pearl->Value() < item->price) {
      engine::Log::Info("Not enough pearl");
      return;
    }
    ShopManager* manager = ShopManager::OfCore();
    if (!manager) return;
    // The item is captured because the selection may have changed by the time the answer arrives.
    manager->PurchaseItem(item, [self = engine::Ref<ShopMain>(this), item](bool success) {
      ShopMain* shop = self.get();
      if (!success || !shop) return;
      // A bought heart is reported by message and returns before Close, so this callback leaves
      // the popup open; the other types close it.
      if (CheckItemType(*item, "heart")) {
        shop->SendCoreMessage(CoreMessage::SUCCESS_PURCHASE_HEART);
        return;
      }
      if (CheckItemType(*item, "heart_free")) shop->SendCoreMessage(CoreMessage::SUCCESS_PURCHASE_HEART_FREE);
      Close(shop->shopPopup);
    });
  } else if (item->paid_by == "ad") {
    PurchaseItemByAd(item, shopPopup.get());
  }
}

void ShopMain::PurchaseBoosterByAd(Popup* adPopup) {
  if (boosterAdItem) PurchaseItemByAd(boosterAdItem, adPopup);
}

void ShopMain::PurchaseShieldByAd(Popup* adPopup) {
  if (shieldAdItem) PurchaseItemByAd(shieldAdItem, adPopup);
}

void ShopMain::PurchaseItemByAd(std::shared_ptr<ShopItem> item, Popup* popupToClose) {
  if (!item) return;
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) throw std::out_of_range(ToString() + ": no message hub");
  // A second tap before the first ad has answered must not buy twice: only the latest request listens.
  compDisp.Clear();
  engine::Ref<Popup> toClose(popupToClose);
  // Subscribed before the request is sent, because the ad may be answered at once and that answer
  // would be missed. First() ends the subscription after one answer, so one request leads to at
  // most one purchase. Capturing this directly relies on OnDisable and OnDestroy dropping the
  // subscription.
  compDisp.Add(hub->SubscribeForMessage(CoreMessage::WATCHING_AD_DONE)
                   .First()
                   .Subscribe([this, item, toClose](const CoreMessageBroadcaster::MessagePair& m) {
                     // An answer without an AdResultMessageArg gives a null result and counts as
                     // not watched.
                     const auto* result = dynamic_cast<const AdResultMessageArg*>(m.second.get());
                     AdDoneHandler(item, result && result->isSuccess, toClose.get());
                   }));
  // Types without a request of their own, such as "heart_free", fall through to WATCH_AD_FOR_ITEM.
  if (CheckItemType(*item, "heart"))
    SendCoreMessage(CoreMessage::WATCH_AD_HEART_SHOP);
  else if (CheckItemType(*item, "shield"))
    SendCoreMessage(CoreMessage::WATCH_AD_SHIELD_SHOP);
  else if (CheckItemType(*item, "booster"))
    SendCoreMessage(CoreMessage::WATCH_AD_BOOSTER_SHOP);
  else
    SendCoreMessage(CoreMessage::WATCH_AD_FOR_ITEM);
}

void ShopMain::AdDoneHandler(std::shared_ptr<ShopItem> item, bool success, Popup* popupToClose) {
  engine::Log::Info("Callback correct");
  if (!success || !item) return;
  ShopManager* manager = ShopManager::OfCore();
  if (!manager) return;
  // Held by Ref because the popup may be destroyed while the server is answering.
  engine::Ref<Popup> toClose(popupToClose);
  manager->PurchaseItem(item, [self = engine::Ref<ShopMain>(this), item, toClose](bool bought) {
    ShopMain* shop = self.get();
    if (!shop) return;
    if (!bought) {
      // The device cannot know an entry's daily limit; what the server refuses after a watched ad is that limit.
      if (Popup* p = shop->noticePopup.get()) p->SetMessage(kAdLimitReached)->Show();
      return;
    }
    if (CheckItemType(*item, "heart")) {
      shop->SendCoreMessage(CoreMessage::SUCCESS_PURCHASE_HEART);
      return;
    }
    Close(shop->shopPopup);
    // From PurchaseSelectedItem both are the same popup, which must not be closed twice; from the
    // booster and shield offers they differ.
    if (toClose.get() != shop->shopPopup.get()) Close(toClose);
  });
}

void ShopMain::FetchShopItems(const ItemGroupList& itemGroupList) {
  // Adds charts until there is one per group: one scene chart and three groups make two copies,
  // numbered 2 and 3. Charts from earlier catalogues are reused.
  while (itemGroupCharts.size() < itemGroupList.size()) {
    if (itemGroupCharts.empty() || !itemGroupCharts.front()) throw std::out_of_range(ToString() + ": no first chart");
    engine::Node* chartParent = itemGroupCharts.front()->node().parent();
    if (!chartTemplate) throw std::out_of_range(ToString() + ": no chartTemplate for a further group");
    engine::Node* copy = engine::Instantiate(chartTemplate, {}, 0, chartParent);
    copy->name += std::to_string(itemGroupCharts.size() + 1);  // charts stay apart by name ("ItemGroupChart2")
    auto* chart = copy->GetComponent<ItemGroupChart>();
    if (!chart) throw std::out_of_range(ToString() + ": chartTemplate has no ItemGroupChart");
    itemGroupCharts.emplace_back(chart);
  }
  float y = kTop;
  for (std::size_t i = 0; i < itemGroupList.size(); ++i) {
    ItemGroupChart* chart = itemGroupCharts[i].get();
    // A skipped group takes no height, so the next chart moves up into its place.
    if (!chart || !itemGroupList[i]) continue;
    chart->node().SetActive(true);
    // The chart has to be filled before GetHeight is asked below, as its height depends on the
    // tiles shown.
    chart->ReflectItemGroup(*this, *itemGroupList[i]);
    if (auto* rect = chart->GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0, y});
    // y runs downwards from kTop: after a first chart of height 300 at -25, the next one lies at
    // -25 - (300 + 10) = -335.
    y -= chart->GetHeight() + kChartGap;
  }
  // Charts of groups a later catalogue no longer has would show stale entries.
  for (std::size_t i = itemGroupList.size(); i < itemGroupCharts.size(); ++i)
    if (ItemGroupChart* chart = itemGroupCharts[i].get()) chart->node().SetActive(false);
  auto* own = GetComponent<engine::RectTransform>();
  // Since y is negative, -y is the depth used so far, including the top offset and the gap after
  // the last chart; a single chart of 300 gives 335.
  float height = -y;
  if (engine::Platform::Device().Language() == engine::SystemLanguage::Korean) {
    if (engine::RectTransform* n = notice.get()) {
      n->node().SetActive(true);
      n->SetAnchoredPosition({0, y - kNoticeGap});
      // The notice adds to the height just where it is shown, so that the panel reaches down past
      // it.
      height += n->size().y + 40;
    }
  }
  if (own) own->SetHeight(height);
  // Looked up anew with every catalogue, so an entry that is gone becomes null and its offer
  // button does nothing.
  boosterAdItem = ShopManager::FirstItemOf(itemGroupList, "booster", "ad");
  shieldAdItem = ShopManager::FirstItemOf(itemGroupList, "shield", "ad");
}
