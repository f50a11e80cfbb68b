#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/core/CoreMessage.h"
#include "game/rules/Records.h"
#include "game/server/YorlaAPIModel.h"

namespace engine {
class Prefab;
class RectTransform;
}  // namespace engine
class ItemGroupChart;
class Popup;

/// The shop screen: one chart of tiles per catalogue group, the confirmation popup of the tapped tile, and purchases
/// for pearls or by a rewarded ad. Lays itself out each time the model's itemGroupList is set.
class ShopMain : public engine::Component {
 public:
  /// What the notice says when the server refuses an entry paid by an ad (its daily limit), after the video.
  static constexpr const char* kAdLimitReached = "Today's ads for this are used up. Come back tomorrow!";

  /// One chart per group; the scene provides the first, further ones are made from `chartTemplate` under the first
  /// one's parent.
  std::vector<engine::Ref<ItemGroupChart>> itemGroupCharts;
  /// The prefab of a chart. Scene setting.
  engine::Prefab* chartTemplate = nullptr;
  /// The last tile tapped; null until then.
  engine::rx::ReactiveProperty<std::shared_ptr<YorlaAPI::ShopItem>> selectedItem;
  /// The confirmation popup. Scene setting.
  engine::Ref<Popup> shopPopup;
  /// The user model. Scene setting.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// The entries that give a booster, respectively a shield, for an ad; found when the catalogue is laid out.
  std::shared_ptr<YorlaAPI::ShopItem> boosterAdItem;
  std::shared_ptr<YorlaAPI::ShopItem> shieldAdItem;
  /// Says why an entry paid by an ad was not given. Scene setting.
  engine::Ref<Popup> noticePopup;
  /// The notice at the bottom, laid out only on Korean devices. Scene setting; may be unset.
  engine::Ref<engine::RectTransform> notice;
  /// The live subscription to an ad's answer: at most one.
  engine::rx::CompositeDisposable compDisp;

  /// Keeps `item` as the selection and shows the confirmation popup.
  void SelectItem(std::shared_ptr<YorlaAPI::ShopItem> item);
  /// The confirmation popup's buy button: pearls are checked here first ("Not enough pearl"), ads go through
  /// PurchaseItemByAd.
  void PurchaseSelectedItem();
  /// PurchaseItemByAd with boosterAdItem, respectively shieldAdItem; nothing without such an entry.
  void PurchaseBoosterByAd(Popup* adPopup);
  void PurchaseShieldByAd(Popup* adPopup);
  /// Replaces any waiting ad answer by a subscription to the next WATCHING_AD_DONE, then asks for the ad of the
  /// entry's type. `popupToClose` (may be null) closes after a successful purchase of an item.
  void PurchaseItemByAd(std::shared_ptr<YorlaAPI::ShopItem> item, Popup* popupToClose);
  /// The ad's answer: buys `item` when it was watched; a refused purchase opens the notice.
  void AdDoneHandler(std::shared_ptr<YorlaAPI::ShopItem> item, bool success, Popup* popupToClose);
  /// Sends through the node's message sender, adding one when there is none.
  void SendCoreMessage(CoreMessage msg);
  static bool CheckItemType(const YorlaAPI::ShopItem& item, const std::string& assumedType);
  /// Lays out one chart per group and finds the ad entries.
  void FetchShopItems(const YorlaAPI::ItemGroupList& itemGroupList);

  void Reflect(engine::Reflector& r) override;
  /// Follows the model's itemGroupList.
  void Start() override;
  /// A hidden shop stops waiting for an ad's answer: an ad closed early answers nothing, and the next answer could
  /// be another screen's ad.
  void OnDisable() override;
  void OnDestroy() override;
};
