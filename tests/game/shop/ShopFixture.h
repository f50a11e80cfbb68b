#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/Platform.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageHandler.h"
#include "game/core/GameConfig.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/shop/ShopManager.h"
#include "game/support/HomeFixture.h"

/// How a rewarded ad ends for the shop: watched (answered true), not shown (answered false), or closed early (the
/// ad back end answers nothing then).
enum class RewardedAdOutcome { EARNED, FAILED, SKIPPED };
inline const char* Name(RewardedAdOutcome o) {
  return o == RewardedAdOutcome::EARNED ? "earned" : o == RewardedAdOutcome::FAILED ? "failed" : "skipped";
}

/// The ad back end as the shop meets it on the bus: takes the shop's ad requests and keeps each until the test ends
/// it, then answers WATCHING_AD_DONE as the back end does.
class HeldRewardedAd : public CoreMessageHandler {
 public:
  HeldRewardedAd() {
    messageCanHandle = {CoreMessage::WATCH_AD_HEART_SHOP, CoreMessage::WATCH_AD_SHIELD_SHOP,
                        CoreMessage::WATCH_AD_BOOSTER_SHOP, CoreMessage::WATCH_AD_FOR_ITEM};
  }
  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) override {
    requests.push_back(message);
    ++showing;
  }
  /// Ends the oldest ad still showing.
  void End(RewardedAdOutcome outcome) {
    ASSERT_GT(showing, 0);
    --showing;
    if (outcome == RewardedAdOutcome::SKIPPED) return;
    auto result = std::make_shared<AdResultMessageArg>();
    result->isSuccess = outcome == RewardedAdOutcome::EARNED;
    CoreMessageBroadcaster::GetInstance()->BroadcastMessage(CoreMessage::WATCHING_AD_DONE, result);
  }
  std::vector<CoreMessage> requests;
  int showing = 0;
};

/// The home test's core scene plus the message hub, the pseudo server, the shop manager and the held ads, with a
/// signed-in player; every message sent is recorded.
class ShopTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    engine::Platform::Reset();
    auto& assets = engine::AssetDatabase::Instance();
    config_ = assets.Create<GameConfig>("core/shop_test_config");
    config_->usePseudoNetwork = true;
    model_ = assets.Create<YorlaAPI::YorlaAPIModel>("server/shop_test_model");
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    model_->SetUser(user);
    engine::Node* c = &core_->node();
    hub_ = c->AddComponent<CoreMessageBroadcaster>();
    core_->gameConfig = config_;
    engine::Scene* core = engine_->scenes().GetScene("Core");
    pseudo_ = core->CreateRoot("Pseudo")->AddComponent<YorlaAPI::PseudoNetworkManager>();
    pseudo_->aPIModel = model_;
    core_->pseudoNetworkManager = pseudo_;
    shopManager_ = core->CreateRoot("ShopManager")->AddComponent<ShopManager>();
    shopManager_->aPIModel = model_;
    core_->shopManager = shopManager_;
    ad_ = core->CreateRoot("Ads")->AddComponent<HeldRewardedAd>();
    hub_->OnMessageReceived.Add(
        this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>&) { sent_.push_back(m); });
  }

  /// Puts a state into the model as the server would.
  void Hold(int pearl, int heart = 0, int shield = 0, int booster = 0) {
    auto s = std::make_shared<YorlaAPI::UserState>();
    s->pearl = pearl;
    s->heart = heart;
    s->shield = shield;
    s->booster = booster;
    model_->SetUserState(s);
  }
  int Sent(CoreMessage m) const { return static_cast<int>(std::count(sent_.begin(), sent_.end(), m)); }
  int Logged(const std::string& line) const {
    int n = 0;
    for (const auto& l : log_.lines) n += l.text == line;
    return n;
  }
  static std::shared_ptr<YorlaAPI::ShopItem> Entry(int id, std::string type, int quantity, std::string detail,
                                                   int price, std::string paidBy, std::string group = "g") {
    auto item = std::make_shared<YorlaAPI::ShopItem>();
    item->id = id;
    item->item_type = std::move(type);
    item->quantity = quantity;
    item->detail = std::move(detail);
    item->price = price;
    item->paid_by = std::move(paidBy);
    item->group_name = std::move(group);
    return item;
  }

  GameConfig* config_ = nullptr;
  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  CoreMessageBroadcaster* hub_ = nullptr;
  YorlaAPI::PseudoNetworkManager* pseudo_ = nullptr;
  ShopManager* shopManager_ = nullptr;
  HeldRewardedAd* ad_ = nullptr;
  std::vector<CoreMessage> sent_;
};
