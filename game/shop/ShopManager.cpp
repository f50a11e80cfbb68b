/*
 * Fetches the shop's catalogue and carries out purchases through the core's network manager. Start
 * asks for the items, GroupItems sorts them into groups, and the model's itemGroupList passes the
 * result on to the screen. PurchaseItem sends an item's id, puts the returned user state into the
 * model, queues an announcement for some types and then reports to its caller.
 */
#include "game/shop/ShopManager.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"

using namespace YorlaAPI;

YORLA_TYPE(ShopManager, engine::Component, aPIModel);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<ShopManager>([](const ShopManager&, Wiring& w) { w.Queues(ItemPurchasedEventPopup::kind); });

namespace {
AbstractNetworkManager* Network() {
  CoreSystem* core = CoreSystem::GetInstance();
  return core ? core->networkManager() : nullptr;
}

// These are the types ItemPurchasedPopup has a text for; a plain "heart" is not queued.
bool Announced(const std::string& type) { return type == "heart_free" || type == "shield" || type == "booster"; }
}  // namespace

// Groups keep the order in which their names first appear, and items their order within a group:
// items of groups A, B, A give A with the first and third, then B with the second. The items are
// shared, not copied, so priceString is written into the caller's own records.
std::shared_ptr<ItemGroupList> ShopManager::GroupItems(const ShopItemList& items) {
  auto groups = std::make_shared<ItemGroupList>();
  for (const auto& item : items) {
    if (!item) continue;
    item->priceString = std::to_string(item->price);
    std::shared_ptr<ItemGroup> group;
    // A group is added just when its name is not found, so at most one can match.
    for (const auto& g : *groups)
      if (g->group_name == item->group_name) group = g;
    if (!group) {
      group = std::make_shared<ItemGroup>();
      group->group_name = item->group_name;
      groups->push_back(group);
    }
    group->item_list.push_back(item);
  }
  return groups;
}

// Searches in catalogue order, so of several matching entries the earliest wins; null when there
// is none.
std::shared_ptr<ShopItem> ShopManager::FirstItemOf(const ItemGroupList& groups, const std::string& type,
                                                   const std::string& paidBy) {
  for (const auto& g : groups) {
    if (!g) continue;
    for (const auto& item : g->item_list)
      if (item && item->item_type == type && item->paid_by == paidBy) return item;
  }
  return nullptr;
}

ShopManager* ShopManager::OfCore() {
  CoreSystem* core = CoreSystem::GetInstance();
  ShopManager* manager = core ? core->shopManager.get() : nullptr;
  if (!manager) engine::Log::Info("Purchase failed :: no shop manager");
  return manager;
}

void ShopManager::Start() {
  AbstractNetworkManager* network = Network();
  if (!network) {
    engine::Log::Info("Getting shop items failed :: no network manager");
    return;
  }
  YorlaAPIModel* model = aPIModel;
  network->GetShopItems(
      [model, self = engine::Ref<ShopManager>(this)](bool success, std::shared_ptr<ShopItemList> items) {
        if (!success || !items) {
          engine::Log::Info("Getting shop items failed");
          return;
        }
        // self is not used for the work; it tells whether the manager still exists, and an answer
        // that comes after its end is dropped.
        if (!model || !self) return;
        model->SetItemGroupList(GroupItems(*items));
      });
}

// The callback may be empty. Without an item or network it is called with false before this method
// returns, so callers must be ready for an answer at once.
void ShopManager::PurchaseItem(std::shared_ptr<ShopItem> item, std::function<void(bool)> callback) {
  AbstractNetworkManager* network = Network();
  if (!item || !network) {
    engine::Log::Info("Purchase failed");
    if (callback) callback(false);
    return;
  }
  // The pointer is copied so that the answer can be handled without reaching through this.
  YorlaAPIModel* model = aPIModel;
  network->WaitForResponse().PurchaseItem(
      item->id, [model, item, callback](bool success, std::shared_ptr<UserState> state) {
        // A success without the new state cannot be shown; treat it as refused rather than guess.
        if (!success || !state || !model || !model->user->Value()) {
          engine::Log::Info("Purchase failed");
          if (callback) callback(false);
          return;
        }
        // The model is updated before the announcement and the callback, so both find the new
        // balances there.
        model->SetUserState(state);
        if (Announced(item->item_type)) {
          CoreSystem* core = CoreSystem::GetInstance();
          // A missing queue costs just the announcement; the purchase still counts as successful.
          if (EventPopupQueue* queue = core ? core->eventPopupQueue.get() : nullptr)
            queue->Enqueue(std::make_shared<ItemPurchasedEventPopup>(item));
          else
            engine::Log::Warning("ShopManager :: no event-popup queue; the purchase of " + item->item_type +
                                 " is not announced");
        }
        if (callback) callback(true);
      });
}
