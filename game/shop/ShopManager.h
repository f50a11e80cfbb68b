#pragma once
#include <functional>
#include <memory>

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

  /// Buys `item` through the network manager of CoreSystem. On success the answered state goes into the model and
  /// free-heart, shield and booster purchases are queued as announcements; on failure logs "Purchase failed".
  /// `callback` (may be empty) then gets the success flag.
  void PurchaseItem(std::shared_ptr<YorlaAPI::ShopItem> item, std::function<void(bool)> callback);

  void Reflect(engine::Reflector& r) override;
  /// Fetches the catalogue into the model's itemGroupList; on failure the shop stays empty.
  void Start() override;
};
