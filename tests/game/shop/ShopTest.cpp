/*
 * Checks how the catalogue is grouped, then drives the shop through purchases against a server and
 * an ad service that the tests steer. A pearl purchase is checked against the model before the
 * network manager is asked; an ad purchase sends a request and buys only once the ad has answered.
 * Results show up in the shared model, the sent messages, the popup queue and the log, and the
 * tests read them there. Popups and answers take time, so frames must pass before most checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/shop/ItemAdsPopup.h"
#include "game/shop/ShopFixture.h"
#include "game/shop/ShopMain.h"
#include "game/support/ScriptedNetworkManager.h"

using namespace YorlaAPI;

namespace {

// A group opens when its name first appears and later entries join it: dummy1, dummy2, dummy1
// gives dummy1 with entries 0 and 2, then dummy2 with entry 1. Names are compared exactly, so
// Hearts and hearts stay apart.
TEST(ShopCatalogue, GroupsInOrderOfFirstNameAndKeepsCatalogueOrderWithin) {
  struct Case {
    const char* name;
    std::vector<std::string> groupOfEach;
    std::vector<std::pair<std::string, std::vector<int>>> expected;  // group name, indices into the catalogue
  };
  const std::vector<Case> cases = {
      {"interleaved", {"dummy1", "dummy2", "dummy1"}, {{"dummy1", {0, 2}}, {"dummy2", {1}}}},
      {"one group", {"a", "a", "a"}, {{"a", {0, 1, 2}}}},
      {"empty catalogue", {}, {}},
      {"names differ by case", {"Hearts", "hearts"}, {{"Hearts", {0}}, {"hearts", {1}}}},
  };
  for (const Case& c : cases) {
    ShopItemList items;
    for (std::size_t i = 0; i < c.groupOfEach.size(); ++i) {
      auto item = std::make_shared<ShopItem>();
      item->id = static_cast<int>(i);
      item->price = 100 + static_cast<int>(i);
      item->group_name = c.groupOfEach[i];
      items.push_back(item);
    }
    items.push_back(nullptr);  // a row the reader could not use
    const auto groups = ShopManager::GroupItems(items);
    // The null entry must neither open a group nor join one: in the empty catalogue it is the only
    // entry, and still no group comes out.
    ASSERT_EQ(groups->size(), c.expected.size()) << c.name;
    for (std::size_t g = 0; g < c.expected.size(); ++g) {
      EXPECT_EQ((*groups)[g]->group_name, c.expected[g].first) << c.name;
      std::vector<int> ids;
      for (const auto& item : (*groups)[g]->item_list) ids.push_back(item->id);
      EXPECT_EQ(ids, c.expected[g].second) << c.name;
    }
  }
  ShopItemList one{std::make_shared<ShopItem>()};
  one[0]->price = 500;
  // Grouping also writes the price text into the entry itself, which the caller's list shares, so
  // the returned groups can be dropped here.
  ShopManager::GroupItems(one);
  EXPECT_EQ(one[0]->priceString, "500");
}

TEST_F(ShopTest, TheCatalogueIsFetchedOnceIntoTheModelWhenTheManagerStarts) {
  Frames(1);
  ASSERT_TRUE(model_->itemGroupList->Value());
  const ItemGroupList& groups = *model_->itemGroupList->Value();
  ASSERT_EQ(groups.size(), 2u);  // the pseudo server's catalogue: three entries of dummy1, one of dummy2
  EXPECT_EQ(groups[0]->group_name, "dummy1");
  EXPECT_EQ(groups[0]->item_list.size(), 3u);
  EXPECT_EQ(groups[1]->item_list.size(), 1u);
}

TEST_F(ShopTest, WithoutANetworkManagerTheShopStaysEmpty) {
  // Must be cleared before the first frame, because the fetch runs when the manager starts.
  core_->pseudoNetworkManager = nullptr;
  Frames(1);
  EXPECT_FALSE(model_->itemGroupList->Value());
  EXPECT_EQ(Logged("Getting shop items failed :: no network manager"), 1);
}

/// The shop screen: a ShopMain on the canvas with its confirmation popup.
class ShopScreen : public ShopTest {
 protected:
  // Model and popup are wired before the closing frame runs, so the components have them when they
  // start.
  void SetUp() override {
    ShopTest::SetUp();
    engine::Node* n = canvas_->CreateChild("Shop");
    n->AddComponent<engine::RectTransform>();
    shop_ = n->AddComponent<ShopMain>();
    shop_->aPIModel = model_;
    popup_ = MakePopup(canvas_, "ShopPopup");
    shop_->shopPopup = popup_;
    Frames(1);
  }
  /// Taps a tile of `item`, then the buy button, then lets the server answer.
  void Buy(std::shared_ptr<ShopItem> item) {
    shop_->SelectItem(std::move(item));
    Seconds(0.5);
    shop_->PurchaseSelectedItem();
    Seconds(0.5);
  }
  bool PopupShows() const { return popup_->showingState.Value(); }

  ShopMain* shop_ = nullptr;
  Popup* popup_ = nullptr;
};

// Equality is enough: 500 pearls buy an entry priced 500 and leave 0, while 600 leave 100. Plain
// hearts rise by the entry's quantity, 5. Free hearts take 500 of 700 pearls but leave the heart
// count at 0, and they are the ones announced.
TEST_F(ShopScreen, BuyingForPearlsNeedsThePriceAndTellsWhatWasBought) {
  struct Case {
    const char* name;
    std::shared_ptr<ShopItem> item;
    int pearlsHeld;
    int pearlsAfter, heartsAfter;
    CoreMessage success;  // the message that must be sent, once
    bool popupOpenAfter, announced;
  };
  const std::vector<Case> cases = {
      {"hearts, enough", Entry(1, "heart", 5, "x 5", 500, "pearl"), 600, 100, 5, CoreMessage::SUCCESS_PURCHASE_HEART,
       true, false},  // the heart popup closes it after the effect
      {"hearts, exactly enough", Entry(1, "heart", 5, "x 5", 500, "pearl"), 500, 0, 5,
       CoreMessage::SUCCESS_PURCHASE_HEART, true, false},
      {"free hearts", Entry(3, "heart_free", 0, "1 hr", 500, "pearl"), 700, 200, 0,
       CoreMessage::SUCCESS_PURCHASE_HEART_FREE, false, true},
  };
  for (const Case& c : cases) {
    // Pearls, messages and queued popups outlive a case, so they are reset here; the exact counts
    // below would otherwise include the case before.
    Hold(c.pearlsHeld);
    sent_.clear();
    while (queue_->Dequeue()) {
    }
    Buy(c.item);
    EXPECT_EQ(model_->pearl->Value(), c.pearlsAfter) << c.name;
    EXPECT_EQ(model_->heart->Value(), c.heartsAfter) << c.name;
    EXPECT_EQ(Sent(c.success), 1) << c.name;
    EXPECT_EQ(PopupShows(), c.popupOpenAfter) << c.name;
    EXPECT_EQ(queue_->count(), c.announced ? 1u : 0u) << c.name;
    if (c.announced) {
      auto* a = dynamic_cast<ItemPurchasedEventPopup*>(queue_->Peek().get());
      ASSERT_NE(a, nullptr) << c.name;
      EXPECT_EQ(a->itemPurchased, c.item) << c.name;
    }
    // Heart purchases leave the confirmation open, so it is closed and given time before the next
    // case selects an entry.
    popup_->Close();
    Seconds(0.5);
  }
}

TEST_F(ShopScreen, TooFewPearlsSendNothingAndLeaveThePopupOpen) {
  Hold(499, 2);
  Buy(Entry(1, "heart", 5, "x 5", 500, "pearl"));
  EXPECT_EQ(Logged("Not enough pearl"), 1);
  EXPECT_EQ(model_->pearl->Value(), 499);
  EXPECT_EQ(model_->heart->Value(), 2);
  EXPECT_EQ(Sent(CoreMessage::SUCCESS_PURCHASE_HEART), 0);
  EXPECT_TRUE(PopupShows());
}

// With 900 pearls for a price of 10 the shop's own check passes, so it is the server that refuses.
TEST_F(ShopScreen, ARefusedPurchaseChangesNothingAndIsNotAnnounced) {
  Hold(900, 1);
  auto state = model_->userState->Value();
  // The server knows no entry 77 and refuses it.
  Buy(Entry(77, "shield", 1, "", 10, "pearl"));
  EXPECT_EQ(Logged("Purchase failed"), 1);
  EXPECT_EQ(model_->userState->Value(), state);
  EXPECT_EQ(queue_->count(), 0u);
  EXPECT_TRUE(PopupShows());
}

// An earned ad answers with success and buys. A failed one answers too, so the callback is logged,
// but no purchase follows. A skipped one gives no answer, so nothing is logged.
TEST_F(ShopScreen, AnAdPurchaseBuysOnlyWhenTheAdWasWatchedToTheEnd) {
  struct Case {
    RewardedAdOutcome outcome;
    int heartsAfter;
  };
  for (const Case& c :
       {Case{RewardedAdOutcome::EARNED, 5}, Case{RewardedAdOutcome::SKIPPED, 0}, Case{RewardedAdOutcome::FAILED, 0}}) {
    const std::string name = Name(c.outcome);
    Hold(0, 0);
    sent_.clear();
    log_.Clear();
    shop_->SelectItem(Entry(2, "heart", 5, "x 5", 1, "ad"));
    Seconds(0.5);
    shop_->PurchaseSelectedItem();
    ASSERT_EQ(Sent(CoreMessage::WATCH_AD_HEART_SHOP), 1) << name;
    EXPECT_EQ(model_->heart->Value(), 0) << name << ": nothing before the ad ends";
    ad_->End(c.outcome);
    Seconds(0.5);
    // The skipped case leaves its subscription waiting. The failed case after it still logs one
    // callback, because its own purchase replaces the old subscription.
    EXPECT_EQ(Logged("Callback correct"), c.outcome == RewardedAdOutcome::SKIPPED ? 0 : 1) << name;
    EXPECT_EQ(model_->heart->Value(), c.heartsAfter) << name;
    EXPECT_EQ(Sent(CoreMessage::SUCCESS_PURCHASE_HEART), c.heartsAfter > 0 ? 1 : 0) << name;
  }
}

// The result of an ad is broadcast, so a shop still subscribed would take another screen's success
// for its own and buy the hearts. Hiding the shop must therefore drop the subscription that the
// skipped ad left in compDisp.
TEST_F(ShopScreen, AnAdClosedEarlyLeavesTheShopWaitingUntilTheShopIsHidden) {
  Hold(0, 0);
  shop_->PurchaseItemByAd(Entry(2, "heart", 5, "x 5", 1, "ad"), nullptr);
  ad_->End(RewardedAdOutcome::SKIPPED);
  EXPECT_EQ(shop_->compDisp.Count(), 1u);
  shop_->node().SetActive(false);
  // Another screen's ad answers later: the hidden shop buys nothing for it.
  auto other = std::make_shared<AdResultMessageArg>();
  other->isSuccess = true;
  hub_->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, other);
  Seconds(0.5);
  EXPECT_EQ(Logged("Callback correct"), 0);
  EXPECT_EQ(model_->heart->Value(), 0);
}

TEST_F(ShopScreen, AdRequestsGoByTheEntrysType) {
  const std::vector<std::pair<std::string, CoreMessage>> cases = {
      {"heart", CoreMessage::WATCH_AD_HEART_SHOP},
      {"shield", CoreMessage::WATCH_AD_SHIELD_SHOP},
      {"booster", CoreMessage::WATCH_AD_BOOSTER_SHOP},
      {"heart_free", CoreMessage::WATCH_AD_FOR_ITEM},
  };
  for (const auto& [type, message] : cases) {
    ad_->requests.clear();
    shop_->PurchaseItemByAd(Entry(5, type, 1, "", 0, "ad"), nullptr);
    EXPECT_EQ(ad_->requests, std::vector<CoreMessage>{message}) << type;
  }
}

TEST_F(ShopScreen, ASecondAdPurchaseBeforeTheFirstAdEndsLeavesOnlyItsOwnSubscription) {
  Hold(0, 0);
  auto hearts = Entry(2, "heart", 5, "x 5", 1, "ad");
  shop_->PurchaseItemByAd(hearts, nullptr);
  shop_->PurchaseItemByAd(hearts, nullptr);
  // One subscription after two calls means that the second call dropped the first one's before
  // adding its own.
  EXPECT_EQ(shop_->compDisp.Count(), 1u);
  ad_->End(RewardedAdOutcome::EARNED);
  ad_->End(RewardedAdOutcome::EARNED);
  Seconds(0.5);
  // Both ads answered, but only the one live subscription buys: five hearts, not ten.
  EXPECT_EQ(Logged("Callback correct"), 1);
  EXPECT_EQ(model_->heart->Value(), 5);
}

/// A server that sells anything: each purchase adds the entry's quantity of boosters.
class BoosterSeller : public ScriptedNetworkManager {
 public:
  // Accepts any id without looking at a price and answers within the call. The reply is a copy of
  // the current state with one booster more, so the model changes only when the shop stores it.
  // The model pointer must be set before a purchase.
  void PurchaseItem(int itemID, Callback<UserState> callback) override {
    bought.push_back(itemID);
    auto s = std::make_shared<UserState>(*model->userState->Value());
    s->booster += 1;
    callback(true, s);
  }
  YorlaAPIModel* model = nullptr;
  std::vector<int> bought;
};

TEST_F(ShopScreen, ABoosterBoughtByAdClosesTheConfirmationAndTheOfferingPopup) {
  Hold(0);
  auto* seller = engine_->scenes().GetScene("Core")->CreateRoot("Seller")->AddComponent<BoosterSeller>();
  seller->model = model_;
  core_->pseudoNetworkManager = seller;
  Popup* offer = MakePopup(canvas_, "BoosterAd");
  auto* ads = offer->node().AddComponent<ItemAdsPopup>();
  ads->shopMain = shop_;
  ads->itemType = "booster";
  Frames(1);
  offer->Show();
  popup_->Show();
  Seconds(0.5);

  // Without a booster-for-ad entry in the catalogue the offer does nothing.
  ads->WatchAd();
  EXPECT_TRUE(ad_->requests.empty());

  shop_->FetchShopItems({});  // an empty catalogue finds no ad entries either
  EXPECT_EQ(shop_->boosterAdItem, nullptr);
  // Set by hand, since neither catalogue so far supplied one, and after the fetch, so that the
  // fetch cannot replace it.
  shop_->boosterAdItem = Entry(9, "booster", 1, "", 0, "ad");
  ads->WatchAd();
  ASSERT_EQ(ad_->requests, std::vector<CoreMessage>{CoreMessage::WATCH_AD_BOOSTER_SHOP});
  ad_->End(RewardedAdOutcome::EARNED);
  Seconds(0.5);
  EXPECT_EQ(seller->bought, std::vector<int>{9});
  EXPECT_EQ(model_->booster->Value(), 1);
  EXPECT_FALSE(offer->showingState.Value());
  EXPECT_FALSE(PopupShows());
  ASSERT_EQ(queue_->count(), 1u);  // boosters are announced
}

}  // namespace
