#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/MemoryPreferenceStore.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/support/ServerTestSupport.h"

using namespace YorlaAPI;
using server_test::FakeGameServer;
using Fields = engine::FormFields;

namespace {

/// What one callback heard.
template <class T>
struct Got {
  int calls = 0;
  bool success = false;
  std::shared_ptr<T> result;
  Callback<T> Take() {
    return [this](bool s, std::shared_ptr<T> r) {
      ++calls;
      success = s;
      result = std::move(r);
    };
  }
};

class HttpManager : public server_test::ServerClientTest {
 protected:
  /// A started manager on an active node of the core scene.
  YorlaAPINetworkManager* StartManager(FiniteStateMachine* fsm = nullptr) {
    auto* m = scene_->CreateRoot("Net")->AddComponent<YorlaAPINetworkManager>();
    m->aPIModel = model_;
    if (fsm) m->gameFSM = fsm;
    engine_->RunFrames(1);
    EXPECT_NE(m->proxy(), nullptr);
    return m;
  }

  /// Counts the manager's answer events into counters_.
  void CountResponses(YorlaAPINetworkManager* m) {
    auto counter = std::make_shared<int>(0);
    m->proxy()->OnGetResponse().Subscribe([counter] { ++*counter; }).AddTo(m);
    counters_.push_back(counter);
  }

  /// Points the client at a port where nothing listens.
  static void UseClosedPort() {
    ApiConstants::SetApiHost("http://127.0.0.1:" + std::to_string(server_test::ClosedPort()));
  }

  std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(HttpManager, EverySentOperationHasItsMethodPathAndFormInOrder) {
  auto* m = StartManager();
  auto tier = std::make_shared<UserTier>();
  tier->tier = 45;
  tier->rating = 1200;
  struct Case {
    const char* name;
    std::function<void(std::function<void()> answered)> run;
    std::string method;
    std::string target;
    Fields form;
  };
  const std::vector<Case> cases = {
      {"LoginByIdToken",
       [&](auto done) { m->LoginByIdToken("Kim & Lee jr", "ab c&d=1", [done](bool, auto) { done(); }); },
       "GET",
       "/afauth/register-by-id-token/?id_token=ab%20c%26d%3D1&default_name=Kim%20%26%20Lee%20jr",
       {}},
      {"HeartFreeExpired",
       [&](auto done) { m->HeartFreeExpired([done](bool, auto) { done(); }); },
       "GET",
       "/v1/heart-free-expired",
       {}},
      {"ChangeName",
       [&](auto done) { m->ChangeName("mina & co", [done](bool, auto) { done(); }); },
       "POST",
       "/v1/change-user-name",
       {{"name_to_change", "mina & co"}}},
      {"UpdateTier watched",
       [&](auto done) { m->UpdateTier(tier, 3, true, [done](bool, auto) { done(); }); },
       "POST",
       "/v1/tier-update",
       {{"target_tier", "45"}, {"target_rating", "1200"}, {"ranking", "3"}, {"watched_ad", "1"}}},
      {"UpdateTier not watched",
       [&](auto done) { m->UpdateTier(tier, 0, false, [done](bool, auto) { done(); }); },
       "POST",
       "/v1/tier-update",
       {{"target_tier", "45"}, {"target_rating", "1200"}, {"ranking", "0"}, {"watched_ad", "0"}}},
      {"GetUserInfo", [&](auto done) { m->GetUserInfo([done](bool, auto) { done(); }); }, "GET", "/v1/me", {}},
      {"GetLeaderboard",
       [&](auto done) { m->GetLeaderboard([done](bool, auto) { done(); }); },
       "GET",
       "/v1/top-100",
       {}},
      {"ClaimTierReward",
       [&](auto done) { m->ClaimTierReward("grand_master", [done](bool, auto) { done(); }); },
       "POST",
       "/v1/claim-tier-reward",
       {{"reward_type", "grand_master"}}},
      {"RefillHeartByAd",
       [&](auto done) { m->RefillHeartByAd([done](bool, auto) { done(); }); },
       "POST",
       "/v1/refill-hearts-by-ad",
       {}},
      {"GetShopItems",
       [&](auto done) { m->GetShopItems([done](bool, auto) { done(); }); },
       "GET",
       "/v1/shop-items",
       {}},
      {"PurchaseItem",
       [&](auto done) { m->PurchaseItem(99, [done](bool, auto) { done(); }); },
       "POST",
       "/v1/purchase-item",
       {{"id", "99"}}},
      {"ClaimTutorialReward",
       [&](auto done) { m->ClaimTutorialReward([done](bool, auto) { done(); }); },
       "POST",
       "/v1/claim-tutorial-reward",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server_.Count();
    bool answered = false;
    c.run([&] { answered = true; });
    ASSERT_TRUE(Pump([&] { return answered; }));
    ASSERT_GT(server_.Count(), before);
    const auto r = server_.Requests()[before];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.form, c.form);
    if (c.method == "POST") {
      EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    }
    EXPECT_TRUE(Settle());
  }
  EXPECT_TRUE(log_.Contains("Claim tier reward! tier :: grand_master"));
  // The names reach the server unchanged.
  const auto login = server_.Requests()[0];
  EXPECT_EQ(server_test::Decode(login.target.substr(login.target.find("default_name=") + 13)), "Kim & Lee jr");
}

TEST_F(HttpManager, SuccessIsA2xxStatusAndTheBodyIsReadWhateverTheStatus) {
  auto* m = StartManager();
  struct Case {
    int status;
    bool success;
  };
  const std::string board =
      R"({"top_100":[{"user":{"username":"ace"},"rating":3100,"rank":1}],"current_user":{"rank":7}})";
  for (const Case& c :
       std::vector<Case>{{200, true}, {201, true}, {299, true}, {300, false}, {404, false}, {500, false}}) {
    SCOPED_TRACE(c.status);
    server_.Answer("GET", "/v1/top-100", {c.status, board});
    server_.Answer("POST", "/v1/change-user-name", {c.status, R"({"username":"taken","changed":false})"});
    Got<Leaderboard> lb;
    Got<ChangeUsername> name;
    m->GetLeaderboard(lb.Take());
    m->ChangeName("x", name.Take());
    ASSERT_TRUE(Pump([&] { return lb.calls && name.calls; }));
    EXPECT_EQ(lb.success, c.success);
    EXPECT_EQ(name.success, c.success);
    ASSERT_NE(lb.result, nullptr);
    ASSERT_EQ(lb.result->top_100.size(), 1u);
    EXPECT_EQ(lb.result->top_100[0]->user->username, "ace");
    EXPECT_EQ(lb.result->current_user->rank, 7);
    ASSERT_NE(name.result, nullptr);
    EXPECT_EQ(name.result->username, "taken");
  }
}

TEST_F(HttpManager, ShopCatalogueIsReadFromAJsonArray) {
  auto* m = StartManager();
  server_.Answer("GET", "/v1/shop-items",
                 {200, R"([{"id":3,"item_type":"heart","quantity":5,"paid_by":"pearl","price":50}, 7,
                          {"id":4,"item_type":"shield","paid_by":"ad"}])"});
  Got<ShopItemList> got;
  m->GetShopItems(got.Take());
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  ASSERT_TRUE(got.success);
  ASSERT_NE(got.result, nullptr);
  ASSERT_EQ(got.result->size(), 2u);  // the row that is no object is skipped
  EXPECT_EQ((*got.result)[0]->price, 50);
  EXPECT_EQ((*got.result)[1]->paid_by, "ad");
}

TEST_F(HttpManager, PostAnsweredWith500AndHtmlFailsWithTheDefaultAndLogsBothLines) {
  auto* m = StartManager();
  CountResponses(m);
  server_.Answer("POST", "/v1/purchase-item", {500, "<html><body>Internal Server Error</body></html>", "text/html"});
  Got<UserState> got;
  m->PurchaseItem(1, got.Take());
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  EXPECT_FALSE(got.success);
  EXPECT_EQ(got.result, nullptr);
  EXPECT_TRUE(log_.Contains("Post response :: <html><body>Internal Server Error</body></html>"));
  EXPECT_TRUE(log_.Contains("Response cannot be parsed!! Result will be default"));
  EXPECT_EQ(*counters_[0], 1);
}

TEST_F(HttpManager, AHugeAnswerIsANetworkFailureAndNoLogLineHoldsMoreThanAFewKB) {
  auto* m = StartManager();
  const std::string big(200 * 1024, 'b');
  server_.Answer("POST", "/v1/purchase-item", {500, big, "text/plain"});
  Got<UserState> purchase;
  m->PurchaseItem(1, purchase.Take());
  ASSERT_TRUE(Pump([&] { return purchase.calls == 1; }));
  EXPECT_TRUE(log_.Contains("Post response :: " + big.substr(0, 4096) + "... (204800 bytes in all)"));

  // Over the limit: never read whole, never parsed, never logged.
  const std::string huge = R"({"id":1,"username":")" + std::string(2 * 1024 * 1024, 'h') + R"("})";
  server_.Answer("GET", "/v1/me", {200, huge});
  Got<User> me;
  m->GetUserInfo(me.Take());
  ASSERT_TRUE(Pump([&] { return me.calls == 1; }));
  EXPECT_FALSE(me.success);
  EXPECT_EQ(model_->user->Value(), nullptr);
  EXPECT_TRUE(log_.Contains("Error: Answer larger than 1048576 bytes"));

  // Under the limit but nested a million deep: read, found to be no account, logged short.
  const std::string nested = std::string(500000, '[') + std::string(500000, ']');
  server_.Answer("GET", "/v1/me", {200, nested});
  Got<User> deep;
  m->GetUserInfo(deep.Take());
  ASSERT_TRUE(Pump([&] { return deep.calls == 1; }));
  EXPECT_FALSE(deep.success);
  EXPECT_EQ(model_->user->Value(), nullptr);
  for (const auto& line : log_.Texts()) EXPECT_LT(line.size(), 4200u) << line.substr(0, 80);

  // The log line of a long request log is cut too.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(m->proxy()->WriteLog({RequestType::GET, "v1/acquire-heart", ""}));
  const auto texts = log_.Texts();
  EXPECT_NE(texts.back().find("bytes in all)"), std::string::npos);
  EXPECT_LT(texts.back().size(), 4200u);
}

TEST_F(HttpManager, UnreachableServerFailsGetWithoutAndPostWithAnAnswerEvent) {
  auto* m = StartManager();
  CountResponses(m);
  UseClosedPort();
  Got<Leaderboard> get;
  m->GetLeaderboard(get.Take());
  ASSERT_TRUE(Pump([&] { return get.calls == 1; }));
  EXPECT_FALSE(get.success);
  EXPECT_EQ(get.result, nullptr);
  EXPECT_EQ(*counters_[0], 0);
  auto texts = log_.Texts();
  ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Error: ", 0) == 0; }));
  EXPECT_FALSE(log_.Contains("Post response :: "));

  Got<ChangeUsername> post;
  m->ChangeName("x", post.Take());
  ASSERT_TRUE(Pump([&] { return post.calls == 1; }));
  EXPECT_FALSE(post.success);
  EXPECT_EQ(post.result, nullptr);
  EXPECT_EQ(*counters_[0], 1);
  texts = log_.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Post response :: "), 1);
  EXPECT_TRUE(log_.Contains("Response cannot be parsed!! Result will be default"));
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Error: ", 0) == 0; }),
            2);
}

TEST_F(HttpManager, WaitingEndsAfterFiveSecondsWhenTheAnswerTakesLonger) {
  auto* m = StartManager();
  std::vector<bool> seen;
  m->waitingForResponse().Subscribe([&](bool v) { seen.push_back(v); }).AddTo(m);
  server_.Answer("POST", "/v1/change-user-name", {200, R"({"username":"slow","changed":true})"});
  server_.Hold("POST", "/v1/change-user-name");
  Got<ChangeUsername> got;
  m->WaitForResponse().ChangeName("slow", got.Take());
  EXPECT_TRUE(m->waitingForResponse().Value());
  // Let the request reach the server without letting game time pass.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (server_.Waiting() == 0 && std::chrono::steady_clock::now() < end) {
    engine::Platform::Web().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(server_.Waiting(), 1);
  engine_->RunFrames(299);  // 4.98 s
  EXPECT_TRUE(m->waitingForResponse().Value());
  engine_->RunFrames(1);  // 5 s
  EXPECT_FALSE(m->waitingForResponse().Value());
  EXPECT_EQ(got.calls, 0);

  server_.Release();
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  EXPECT_TRUE(got.success);
  EXPECT_EQ(got.result->username, "slow");
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(HttpManager, AnyAnswerOfTheServerEndsTheWait) {
  auto* m = StartManager();
  Got<Leaderboard> other;
  m->WaitForResponse();
  m->GetLeaderboard(other.Take());  // not the request the wait was started for
  // Polled without frames, so no game time passes and the 5 s timer cannot be what ends the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (other.calls == 0 && std::chrono::steady_clock::now() < end) {
    engine::Platform::Web().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(other.calls, 1);
  EXPECT_FALSE(m->waitingForResponse().Value());
}

TEST_F(HttpManager, TheIdTokenGoesOnlyToTheCredentialStore) {
  auto* m = StartManager();
  const std::string token = "Zq9TokenOfTheSignedInPlayer42";
  Got<User> got;
  server_.Answer("GET", "/afauth/register-by-id-token/", {200, R"({"id":5,"username":"mina"})"});
  m->LoginByIdToken("mina", token, got.Take());
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  ASSERT_TRUE(got.success);
  EXPECT_EQ(got.result->id, 5);
  EXPECT_EQ(model_->user->Value(), nullptr) << "the login answer does not fill the model";
  EXPECT_EQ(fakes_.credentials->Get("idtoken"), token);

  UseClosedPort();  // the error line of a failed login must not quote the token either
  Got<User> failed;
  m->LoginByIdToken("mina", token, failed.Take());
  ASSERT_TRUE(Pump([&] { return failed.calls == 1; }));
  EXPECT_FALSE(failed.success);
  for (const auto& line : log_.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
  for (const auto& [key, value] : fakes_.prefs->Values()) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      EXPECT_EQ(text->find(token), std::string::npos) << key;
    }
  }
}

TEST_F(HttpManager, TestUserSignsInWithItsTokenAnswersWhateverTheOutcomeThenFetchesTheAccount) {
  auto* m = StartManager();
  server_.Answer("GET", "/v1/me", {200, R"({"id":77,"username":"test","user_state":{"heart":2}})"});
  struct Case {
    int status;
    bool account;
  };
  // A refusal with an account-shaped body is still a refusal.
  for (const Case& c : std::vector<Case>{{200, true}, {403, false}, {500, false}}) {
    SCOPED_TRACE(c.status);
    server_.Answer("GET", "/afauth/register-by-id-token/", {c.status, R"({"id":77,"username":"test"})"});
    const size_t before = server_.Count();
    int calls = 0;
    std::shared_ptr<User> user;
    m->LoginTestUser([&](std::shared_ptr<User> u) {
      ++calls;
      user = u;
    });
    ASSERT_TRUE(Pump([&] { return calls == 1 && server_.Count() == before + 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(user != nullptr, c.account);
    if (user) {
      EXPECT_EQ(user->id, 77);
    }
    EXPECT_EQ(model_->heart->Value(), 2) << "the account is fetched either way";
    const auto lines = server_.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              (std::vector<std::string>{"GET /afauth/register-by-id-token/", "GET /v1/me"}));
    EXPECT_EQ(server_.Requests()[before].target,
              "/afauth/register-by-id-token/?id_token=" + std::string(YorlaAPINetworkManager::defaultTestUserIdToken) +
                  "&default_name=test");
  }
}

TEST_F(HttpManager, TutorialClaimFetchesTheAccountOnSuccessAndStaysSilentOnFailure) {
  auto* m = StartManager();
  server_.Script("POST", "/v1/claim-tutorial-reward", {{500, "{}"}, {200, "{}"}});
  server_.Answer("GET", "/v1/me", {200, R"({"id":3,"username":"kim","user_state":{"done_tutorial":true}})"});
  Got<Unit> first;
  m->ClaimTutorialReward(first.Take());
  ASSERT_TRUE(Pump([&] { return server_.Count() == 1 && engine::Platform::Web().InFlight() == 0; }));
  engine_->RunFrames(10);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"POST /v1/claim-tutorial-reward"}));

  Got<Unit> second;
  m->ClaimTutorialReward(second.Take());
  ASSERT_TRUE(Pump([&] { return second.calls == 1; }));
  EXPECT_TRUE(second.success);
  ASSERT_TRUE(Pump([&] { return model_->doneTutorial->Value(); }));
  EXPECT_EQ(server_.Lines().back(), "GET /v1/me");
}

TEST_F(HttpManager, UsingNoItemAnswersAtOnceAndSendsNothing) {
  auto* m = StartManager();
  Got<Unit> got;
  m->UseItem(false, false, got.Take());
  EXPECT_EQ(got.calls, 1);
  EXPECT_TRUE(got.success);
  ASSERT_NE(got.result, nullptr);
  engine_->RunFrames(5);
  EXPECT_EQ(server_.Count(), 0u);
  EXPECT_EQ(engine::Platform::Prefs().GetString("log"), "");
}

TEST_F(HttpManager, FetchedAccountFillsTheModelAndAnAnswerThatIsNoAccountLeavesIt) {
  auto* m = StartManager();
  server_.Script("GET", "/v1/me",
                 {{200, R"({"id":9,"username":"neo","user_state":{"heart":4,"pearl":30},"user_tier":{"tier":12}})"},
                  {200, "<html>maintenance</html>"}});
  Got<User> got;
  m->GetUserInfo(got.Take());
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  EXPECT_TRUE(got.success);
  EXPECT_EQ(model_->user->Value(), got.result);
  EXPECT_EQ(model_->pearl->Value(), 30);
  EXPECT_EQ(model_->userTier->Value()->tier, 12);
  EXPECT_EQ(engine::Platform::Prefs().GetString("user_state"), ToJson(*got.result->user_state));

  Got<User> bad;
  m->GetUserInfo(bad.Take());
  ASSERT_TRUE(Pump([&] { return bad.calls == 1; }));
  EXPECT_FALSE(bad.success);
  EXPECT_EQ(bad.result, nullptr);
  EXPECT_EQ(model_->user->Value(), got.result);
  m->GetUserInfo(nullptr);  // no callback is fine
  EXPECT_TRUE(Settle());
}

TEST_F(HttpManager, EnteringInGameUploadsTheLogAndEnteringItAgainMeanwhileJoinsThatUpload) {
  auto* root = scene_->CreateRoot("Game");
  auto* fsm = root->AddComponent<FiniteStateMachine>();
  auto addState = [&](const char* name) {
    auto* s = root->CreateChild(name)->AddComponent<State>();
    s->stateName = name;
    fsm->stateList.push_back(s);
    return s;
  };
  State* lobby = addState("Lobby");
  State* inGame = addState("InGame");
  auto link = [](State* from, State* to) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    from->transitions.push_back(t);
  };
  link(lobby, inGame);
  link(inGame, lobby);
  fsm->initializeOnStart = true;
  auto* m = StartManager(fsm);
  engine_->RunFrames(1);
  lobby->MakeTransition(0);
  ASSERT_TRUE(Pump([&] { return server_.Count() == 1; }));
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping"}));
  EXPECT_TRUE(Settle());
  inGame->MakeTransition(0);  // back in the lobby: nothing more
  engine_->RunFrames(5);
  EXPECT_TRUE(Settle());
  EXPECT_EQ(server_.Count(), 1u);

  // Two races in a row while the first upload still waits for the server: one upload, in order, one at a time.
  PlayerPrefsProxy* proxy = m->proxy();
  ASSERT_NE(proxy, nullptr);
  Form first;
  first["use_at"] = "2024-05-01T11:58:00";
  Form second;
  second["use_at"] = "2024-05-01T11:59:00";
  ASSERT_TRUE(proxy->WriteLog({RequestType::POST, "v1/use-heart", first.dump()}));
  ASSERT_TRUE(proxy->WriteLog({RequestType::POST, "v1/use-heart", second.dump()}));
  server_.Hold("POST", "/v1/use-heart");
  lobby->MakeTransition(0);
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  inGame->MakeTransition(0);
  lobby->MakeTransition(0);
  engine_->RunFrames(20);
  EXPECT_EQ(server_.Waiting(), 1) << "never two requests of the log in flight";
  server_.Release();
  ASSERT_TRUE(Pump([&] { return server_.Count() == 5 && !proxy->Uploading(); }));
  EXPECT_TRUE(Settle());
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "GET /ping", "POST /v1/use-heart",
                                                       "POST /v1/use-heart", "GET /v1/me"}));
  EXPECT_EQ(server_.Requests()[2].form, (Fields{{"use_at", "2024-05-01T11:58:00"}}));
  EXPECT_EQ(server_.Requests()[3].form, (Fields{{"use_at", "2024-05-01T11:59:00"}}));
}

TEST_F(HttpManager, BeforeItStartsNoRequestIsRouted) {
  auto* node = scene_->CreateRoot("Net");
  node->SetActive(false);
  auto* m = node->AddComponent<YorlaAPINetworkManager>();
  m->aPIModel = model_;
  Got<Leaderboard> lb;
  Got<Unit> item;
  m->GetLeaderboard(lb.Take());
  m->UseItem(true, false, item.Take());
  EXPECT_EQ(lb.calls, 1);
  EXPECT_FALSE(lb.success);
  EXPECT_EQ(item.calls, 1);
  EXPECT_FALSE(item.success);
  EXPECT_TRUE(log_.Contains("GetLeaderboard before YorlaAPINetworkManager started; request not sent"));
  engine_->RunFrames(3);
  EXPECT_EQ(server_.Count(), 0u);
}

}  // namespace

TEST_F(HttpManager, ARaceRecordGoesOutThroughTheLogAtOnceAndWaitsInItWhileOffline) {
  auto* m = StartManager();
  const std::string record = "yorla-race/1 1.0.0 7 3 0 0 1 5 80";
  m->UploadRaceRecord(record, 3);
  ASSERT_TRUE(Pump([&] { return server_.Count() == 3 && !m->proxy()->Uploading(); }));
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "POST /v1/race-record", "GET /v1/me"}));
  EXPECT_EQ(server_.Requests()[1].form, (Fields{{"record", record}, {"ranking", "3"}}));
  EXPECT_EQ(engine::Platform::Prefs().GetString("log"), "");

  // No server: the record stays in the log for the next upload.
  UseClosedPort();
  m->UploadRaceRecord(record, 9);
  ASSERT_TRUE(Pump([&] { return !m->proxy()->Uploading(); }));
  EXPECT_TRUE(Settle());
  EXPECT_NE(engine::Platform::Prefs().GetString("log").find("v1/race-record"), std::string::npos);
}
