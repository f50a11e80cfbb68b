/*
 * Runs a game-over popup against an HTTP client and a local test server, from the watched ad to
 * the queued level-up. The services are found through one core system, so they are placed there
 * before the popup starts. The ad's result travels as a core message, Continue posts the target
 * standing, and the server's answer updates the model and fills the popup queue.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/popups/Popup.h"
#include "game/race/GameResultData.h"
#include "game/results/GameOverPopup.h"
#include "game/support/ServerTestSupport.h"
#include "game/tiers/TierManager.h"

using namespace engine;

namespace {

/// The game-over popup in front of the real HTTP client and a loopback server: what the player chose is what the
/// server receives, and the server's answer is what the player gets.
class GameOverOverHttp : public server_test::ServerClientTest {};

TEST_F(GameOverOverHttp, TheWatchedAdsResultReachesTheServerAndItsAnswerQueuesTheLevelUp) {
  auto* config = AssetDatabase::Instance().Create<GameConfig>("core/test_config");
  config->usePseudoNetwork = false;
  auto* result = AssetDatabase::Instance().Create<GameResultData>("race/test_result");
  // Places count from 0, so 6 is seventh, which costs a STONE player one step unless the ad is
  // watched.
  result->playerRank = 6;
  Node* c = scene_->CreateRoot("CoreSystem");
  auto* locator = c->AddComponent<CoreSystem>();
  locator->gameConfig = config;
  c->AddComponent<CoreMessageBroadcaster>();
  auto* queue = c->AddComponent<EventPopupQueue>();
  locator->eventPopupQueue = queue;
  auto* http = scene_->CreateRoot("Net")->AddComponent<YorlaAPI::YorlaAPINetworkManager>();
  http->aPIModel = model_;
  locator->yorlaAPINetworkManager = http;
  auto* tiers = c->AddComponent<TierManager>();
  tiers->aPIModel = model_;
  locator->tierManager = tiers;
  engine_->RunFrames(1);
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Ann";
  user->user_state = std::make_shared<YorlaAPI::UserState>();
  user->user_tier = std::make_shared<YorlaAPI::UserTier>();
  user->user_tier->tier = 12;  // STONE 3
  model_->SetUser(user);

  Node* n = scene_->CreateRoot("GameOver");
  n->SetActive(false);
  auto* g = n->AddComponent<GameOverPopup>();
  g->resultData = result;
  g->gameoverPopup = n->CreateChild("Popup")->AddComponent<Popup>();
  g->watchADButton = n->CreateChild("WatchAD")->AddComponent<Button>();
  n->SetActive(true);
  engine_->RunFrames(1);

  g->WatchAD();
  // No ad back end runs here, so the test sends the ad's outcome itself; with success the target
  // goes from 11 back to 12.
  auto arg = std::make_shared<AdResultMessageArg>();
  arg->isSuccess = true;
  c->AddComponent<CoreMessageSender>()->SendCoreMessage(CoreMessage::WATCHING_AD_DONE, arg);
  // The answer is 13 where 12 is asked for, so the test can tell the server's word from the
  // popup's own target.
  server_.Answer("POST", "/v1/tier-update", {200, R"({"tier": 13, "rating": 0})"});
  g->Continue();
  // The reply comes over a connection, so the test pumps until the model changes instead of
  // checking at once.
  ASSERT_TRUE(Pump([&] { return model_->userTier->Value()->tier == 13; }));

  // The result goes through the request log, so that a quit right after Next does not lose it.
  ASSERT_GE(server_.Lines().size(), 2u);
  EXPECT_EQ(server_.Lines()[0], "GET /ping");
  EXPECT_EQ(server_.Lines()[1], "POST /v1/tier-update");
  EXPECT_EQ(server_test::Unnamed(server_.Requests()[1].form),
            (engine::FormFields{{"target_tier", "12"}, {"target_rating", "0"}, {"ranking", "6"}, {"watched_ad", "1"}}));
  ASSERT_TRUE(queue->isNotEmpty());
  auto* levelUp = dynamic_cast<LevelUpEventPopup*>(queue->Peek().get());
  ASSERT_NE(levelUp, nullptr);
  // Tiers 12 and 13 are STONE 3 and STONE 4, as STONE starts at 9.
  EXPECT_EQ(levelUp->level_before, 3);
  EXPECT_EQ(levelUp->level_after, 4);
}

}  // namespace
