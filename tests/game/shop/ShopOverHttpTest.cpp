/*
 * Runs the shop manager against a scripted HTTP server, from fetching the catalogue to one
 * accepted and one refused purchase. SetUp builds the core scene with the pseudo network off and a
 * player holding 40 pearls. Answers are scripted before the request that needs them, and Pump then
 * runs until the reply has reached the model or the callback.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/popups/EventPopupQueue.h"
#include "game/shop/ShopManager.h"
#include "game/support/ServerTestSupport.h"

using namespace YorlaAPI;

namespace {

/// The shop manager on the HTTP client, against a scripted game server on loopback.
class ShopOverHttp : public server_test::ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    auto* config = engine::AssetDatabase::Instance().Create<GameConfig>("core/shop_http_config");
    config->usePseudoNetwork = false;
    engine::Node* c = scene_->CreateRoot("CoreSystem");
    core_ = c->AddComponent<CoreSystem>();
    c->AddComponent<CoreMessageBroadcaster>();
    queue_ = c->AddComponent<EventPopupQueue>();
    core_->gameConfig = config;
    core_->eventPopupQueue = queue_;
    auto* net = scene_->CreateRoot("Net")->AddComponent<YorlaAPINetworkManager>();
    net->aPIModel = model_;
    core_->yorlaAPINetworkManager = net;
    auto user = std::make_shared<User>();
    user->user_state = std::make_shared<UserState>();
    user->user_state->pearl = 40;
    model_->SetUser(user);
  }
  // Kept out of SetUp so that the test can script the catalogue first: the manager asks for it
  // without a further call from the test.
  ShopManager* StartShop() {
    auto* shop = scene_->CreateRoot("Shop")->AddComponent<ShopManager>();
    shop->aPIModel = model_;
    core_->shopManager = shop;
    return shop;
  }

  CoreSystem* core_ = nullptr;
  EventPopupQueue* queue_ = nullptr;
};

TEST_F(ShopOverHttp, TheCatalogueAndAPurchaseGoThroughTheGameServersApi) {
  // The Hearts entries stand on either side of the Items entry. Grouping must join them by name
  // and keep the order of first appearance: Hearts with two entries, then Items.
  server_.Answer("GET", "/v1/shop-items",
                 {200, R"([{"id":1,"group_name":"Hearts","item_type":"heart","detail":"x 5","quantity":5,
                            "paid_by":"pearl","price":10},
                           {"id":5,"group_name":"Items","item_type":"shield","detail":"x 3","quantity":3,
                            "paid_by":"pearl","price":15},
                           {"id":2,"group_name":"Hearts","item_type":"heart","detail":"x 5","quantity":5,
                            "paid_by":"ad","price":0}])"});
  ShopManager* shop = StartShop();
  ASSERT_TRUE(Pump([&] { return model_->itemGroupList->Value() != nullptr; }));
  const ItemGroupList& groups = *model_->itemGroupList->Value();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->item_list.size(), 2u);
  EXPECT_EQ(groups[1]->item_list[0]->priceString, "15");

  // The callback writes to locals of this lambda, so Pump has to see the answer before it returns.
  // A separate answered flag tells a refusal from no reply at all.
  const auto buyShields = [&] {
    bool answered = false, bought = false;
    shop->PurchaseItem(groups[1]->item_list[0], [&](bool ok) {
      answered = true;
      bought = ok;
    });
    EXPECT_TRUE(Pump([&] { return answered; }));
    return bought;
  };
  // The reply carries the complete new state, and 25 pearls is the starting 40 less the price of
  // 15.
  server_.Answer("POST", "/v1/purchase-item", {200, R"({"heart":0,"pearl":25,"shield":3,"booster":0})"});
  EXPECT_TRUE(buyShields());
  EXPECT_EQ(model_->pearl->Value(), 25);
  EXPECT_EQ(model_->shield->Value(), 3);
  EXPECT_EQ(queue_->count(), 1u) << "a shield is announced";
  const auto requests = server_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/v1/purchase-item");
  // The request names the item by id and nothing else; price and quantity are not sent.
  EXPECT_EQ(requests.back().form, (engine::FormFields{{"id", "5"}}));

  // The server refuses the next one: nothing changes.
  server_.Answer("POST", "/v1/purchase-item", {409, R"({"error":"not_enough_pearl","message":"Not enough pearls"})"});
  // The 25 pearls left would cover the price of 15, so the refusal comes from the server's 409 and
  // not from a check of the balance. The queue still counts the first announcement.
  EXPECT_FALSE(buyShields());
  EXPECT_EQ(model_->pearl->Value(), 25);
  EXPECT_EQ(queue_->count(), 1u);
}

}  // namespace
