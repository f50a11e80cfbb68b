#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/object/Component.h"
#include "game/rules/Records.h"
#include "game/server/YorlaAPIModel.h"

/// The shop's link to the server: fetches the catalogue once when it starts and buys entries. In the scene that
/// stays loaded, reached as CoreSystem::shopManager.
class ShopManager : public engine::Component {
 public:
  /// The user model. Scene setting.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;

  /// Groups `items` by group_name: groups in the order their names first occur, entries in catalogue order. Fills
  /// every entry's priceString. Null entries are left out.
  static std::shared_ptr<YorlaAPI::ItemGroupList> GroupItems(const YorlaAPI::ShopItemList& items);
  /// The first entry over all groups of `type` paid by `paidBy` ("heart" for "pearl"); null when there is none.
  static std::shared_ptr<YorlaAPI::ShopItem> FirstItemOf(const YorlaAPI::ItemGroupList& groups, const std::string& type,
                                                         const std::string& paidBy);
  /// CoreSystem's shop manager; null, with the log line "Purchase failed :: no shop manager", when it has none.
  static ShopManager* OfCore();

  /// Buys `item` through the network manager of CoreSystem. On success the answered state goes into the model and
  /// free-heart, shield and booster purchases are queued as announcements; on failure logs "Purchase failed".
  /// `callback` (may be empty) then gets the success flag.
  void PurchaseItem(std::shared_ptr<YorlaAPI::ShopItem> item, std::function<void(bool)> callback);

  void Reflect(engine::Reflector& r) override;
  /// Fetches the catalogue into the model's itemGroupList; on failure the shop stays empty.
  void Start() override;
};
