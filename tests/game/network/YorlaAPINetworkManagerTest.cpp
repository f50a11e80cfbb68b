/*
 * Runs the network manager against a fake HTTP server and checks what goes over the wire, what its
 * callbacks hear and what the model, the preferences and the log hold afterwards. A typical test
 * starts a manager, gives the server an answer for a method and path, calls an operation with the
 * callback of a Got, pumps until that callback has run and then compares. Some operations send
 * their request directly, while others are first written to a stored request log that is uploaded
 * after a ping, so their requests sit one place later on the server. Game time moves by frames,
 * which lets the tests tell a timer from an answer. The answers must be set before the operation
 * is called, and the manager must have had its first frame, or it refuses to send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/MemoryPreferenceStore.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/KoreaTime.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/network/RequestLog.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/profile/ServerRefusalNotice.h"
#include "game/support/ServerTestSupport.h"

using namespace YorlaAPI;
using server_test::FakeGameServer;
using Fields = engine::FormFields;

namespace {

/// What one callback heard.
template <class T>
struct Got {
  // Counting the calls separates "not answered yet" (0) from "answered with a failure" (1 with
  // success false), and it would also show a callback that ran twice.
  int calls = 0;
  bool success = false;
  std::shared_ptr<T> result;
  // The returned callback holds a plain pointer to this object, so the Got has to stay in place
  // until the request is answered. The tests keep it as a local and pump before it goes out of
  // scope.
  Callback<T> Take() {
    return [this](bool s, std::shared_ptr<T> r) {
      ++calls;
      success = s;
      result = std::move(r);
    };
  }
};

// Adds to the server test base a way to start the manager, a counter for its answer events and a
// switch to an unreachable host. The scene, engine, model, server and log used by the tests are
// not declared here but come from the base class.
class HttpManager : public server_test::ServerClientTest {
 protected:
  /// A started manager on an active node of the core scene.
  YorlaAPINetworkManager* StartManager(FiniteStateMachine* fsm = nullptr) {
    // The model and the optional state machine are assigned before the frame runs, because that
    // frame is what starts the manager. Its proxy exists only after the start, so the check on it
    // confirms that the manager is ready to send.
    auto* m = scene_->CreateRoot("Net")->AddComponent<YorlaAPINetworkManager>();
    m->aPIModel = model_;
    if (fsm) m->gameFSM = fsm;
    engine_->RunFrames(1);
    EXPECT_NE(m->proxy(), nullptr);
    return m;
  }

  /// Counts the manager's answer events into counters_.
  void CountResponses(YorlaAPINetworkManager* m) {
    // The counter is shared between the subscription and the fixture, so either may go first
    // without leaving the other with a dangling pointer.
    auto counter = std::make_shared<int>(0);
    m->proxy()->OnGetResponse().Subscribe([counter] { ++*counter; }).AddTo(m);
    counters_.push_back(counter);
  }

  /// Points the client at a port where nothing listens.
  static void UseClosedPort() {
    // Only the host changes, so a test can start its manager and talk to the fake server first,
    // then go offline for the requests that follow.
    ApiConstants::SetApiHost("http://127.0.0.1:" + std::to_string(server_test::ClosedPort()));
  }

  // One entry for each call of CountResponses, in call order, so a test that calls it once reads
  // its count at index 0.
  std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(HttpManager, EverySentOperationHasItsMethodPathAndFormInOrder) {
  auto* m = StartManager();
  auto tier = std::make_shared<UserTier>();
  tier->tier = 45;
  tier->rating = 1200;
  struct Case {
    const char* name;
    // Starts the operation and calls the given function once it is answered. This hides the
    // different result types of the operations, so one loop can drive them all.
    std::function<void(std::function<void()> answered)> run;
    std::string method;
    std::string target;
    Fields form;
    /// Sent through the log, named, after the log's ping.
    bool kept = false;
  };
  // The lambdas hold the manager and the tier by reference, so both must outlive the table. The
  // expected values show the encoding: in the query a space becomes %20, & becomes %26 and =
  // becomes %3D, while form fields are compared decoded; numbers are sent as decimal text and a
  // bool as 1 or 0.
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
       {{"target_tier", "45"}, {"target_rating", "1200"}, {"ranking", "3"}, {"watched_ad", "1"}},
       true},
      {"UpdateTier not watched",
       [&](auto done) { m->UpdateTier(tier, 0, false, [done](bool, auto) { done(); }); },
       "POST",
       "/v1/tier-update",
       {{"target_tier", "45"}, {"target_rating", "1200"}, {"ranking", "0"}, {"watched_ad", "0"}},
       true},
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
    // The server keeps the requests of all earlier rounds, so the position of this round's first
    // request is taken before the operation runs.
    const size_t before = server_.Count();
    bool answered = false;
    c.run([&] { answered = true; });
    ASSERT_TRUE(Pump([&] { return answered; }));
    // With 6 requests already received, a direct operation is request 6; one kept in the log has
    // its ping at 6 and itself at 7.
    const size_t at = before + (c.kept ? 1 : 0);
    // This has to be an assertion that stops the test, because the request at this index is read
    // next.
    ASSERT_GT(server_.Count(), at);
    if (c.kept) {
      EXPECT_EQ(server_.Requests()[before].target, "/ping");
    }
    const auto r = server_.Requests()[at];
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.target, c.target);
    // A request that went through the log also carries its name, which the table does not list, so
    // the helper is told which kind it is looking at.
    EXPECT_EQ(server_test::Unnamed(r.form, c.kept), c.form);
    if (c.method == "POST") {
      EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    }
    // Anything still under way must finish before the next round takes its count, or a late
    // request would be mistaken for that round's own.
    EXPECT_TRUE(Settle());
  }
  EXPECT_TRUE(log_.Contains("Claim tier reward! tier :: grand_master"));
  // The names reach the server unchanged.
  const auto login = server_.Requests()[0];
  // The 13 is the length of "default_name=". Taking the rest of the target works because that
  // parameter comes last, and request 0 is the login because it is the first case and sends no
  // ping.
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
  // The values 299 and 300 sit on either side of the upper bound. The same bodies are served for
  // each status, so a difference in success can come from the status alone.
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
    // These checks also run for 300, 404 and 500: a failed call still hands over the parsed body,
    // so callers must look at the flag and not at whether there is a result.
    ASSERT_NE(lb.result, nullptr);
    ASSERT_EQ(lb.result->top_100.size(), 1u);
    EXPECT_EQ(lb.result->top_100[0]->user->username, "ace");
    EXPECT_EQ(lb.result->current_user->rank, 7);
    ASSERT_NE(name.result, nullptr);
    EXPECT_EQ(name.result->username, "taken");
  }
}

// A 2xx says only that something answered: an answer that is not the operation's record (a captive portal's page, an
// empty purchase, counts below zero) is a failure, and the model is not touched.
TEST_F(HttpManager, A2xxThatIsNotTheOperationsRecordIsAFailure) {
  auto* m = StartManager();
  struct Case {
    const char* name;
    std::string body;
    bool stateTakes;  // as the answer of a purchase, a refill, a free period's end
    bool boardTakes;
    bool signInTakes;
  };
  // The three kinds of record differ in what they demand. The leaderboard takes each JSON object
  // listed here, even an empty one; a state needs heart and pearl as numbers not below zero; a
  // sign-in needs an account, so the row with only a heart and a pearl fails it, and the account
  // row fails as a state.
  const std::vector<Case> cases = {
      {"a captive portal's page", "<html><form>Accept the terms</form></html>", false, false, false},
      {"an empty object", "{}", false, true, false},
      {"a negative heart", R"({"heart":-5,"pearl":10})", false, true, false},
      {"a negative pearl", R"({"heart":5,"pearl":-100})", false, true, false},
      {"a count of the wrong kind", R"({"heart":"5","pearl":10})", false, true, false},
      {"a state", R"({"heart":5,"pearl":3,"heart_free_until":null})", true, true, false},
      {"an account", R"({"id":11,"username":"mina"})", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All five operations get the same body in a round, so the columns of the table compare how
    // each of them judges it.
    for (const char* path : {"/v1/purchase-item", "/v1/refill-hearts-by-ad"})
      server_.Answer("POST", path, {200, c.body});
    server_.Answer("GET", "/v1/heart-free-expired", {200, c.body});
    server_.Answer("GET", "/v1/top-100", {200, c.body});
    server_.Answer("GET", "/afauth/register-by-id-token/", {200, c.body});
    Got<UserState> purchase, refill, freeOver;
    Got<Leaderboard> board;
    Got<User> signIn;
    m->PurchaseItem(3, purchase.Take());
    m->RefillHeartByAd(refill.Take());
    m->HeartFreeExpired(freeOver.Take());
    m->GetLeaderboard(board.Take());
    m->LoginByIdToken("mina", "Zq9TokenOfTheAnswerTest000", signIn.Take());
    ASSERT_TRUE(Pump([&] { return purchase.calls && refill.calls && freeOver.calls && board.calls && signIn.calls; }));
    // For these three a rejected body also means a null result, unlike a readable body under an
    // error status, which is still handed over.
    for (const auto* got : {&purchase, &refill, &freeOver}) {
      EXPECT_EQ(got->success, c.stateTakes);
      EXPECT_EQ(got->result != nullptr, c.stateTakes);
    }
    EXPECT_EQ(board.success, c.boardTakes);
    EXPECT_EQ(signIn.success, c.signInTakes);
    // This holds in the accepted rows as well: a purchase, a refill or a sign-in hands its record
    // to the callback and leaves the user in the model unset.
    EXPECT_EQ(model_->user->Value(), nullptr) << "no answer reaches the model by itself";
  }
}

// The account changes only by signing in: an account answer about another one is refused, until a sign-in to it.
TEST_F(HttpManager, OnlyASignInChangesTheAccount) {
  auto* m = StartManager();
  // The first fetch gets account 11 and the second gets 12. The third fetch, after the sign-in,
  // expects 12 again, so it counts on the last scripted answer being repeated.
  server_.Script("GET", "/v1/me",
                 {{200, R"({"id":11,"username":"mina","user_state":{"heart":4}})"},
                  {200, R"({"id":12,"username":"other","user_state":{"heart":5}})"}});
  Got<User> first, other, afterSignIn;
  m->GetUserInfo(first.Take());
  ASSERT_TRUE(Pump([&] { return first.calls == 1; }));
  ASSERT_TRUE(first.success);
  m->GetUserInfo(other.Take());
  ASSERT_TRUE(Pump([&] { return other.calls == 1; }));
  EXPECT_FALSE(other.success);
  // Both copies are checked, since the refused answer must reach neither the model in memory nor
  // the one kept on the device.
  EXPECT_EQ(model_->user->Value()->id, 11);
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->id, 11);
  EXPECT_TRUE(log_.Contains(
      "FetchUserData :: the answer is account 12, not the signed-in account 11; the model is left as it was"));

  server_.Answer("GET", "/afauth/register-by-id-token/", {200, R"({"id":12,"username":"other"})"});
  Got<User> signIn;
  // After this sign-in the very answer that was refused above is accepted, which shows that the
  // refusal depends on the signed-in account and not on the content of the answer.
  m->LoginByIdToken("other", "Zq9TokenOfTheOtherAccount00", signIn.Take());
  ASSERT_TRUE(Pump([&] { return signIn.calls == 1; }));
  ASSERT_TRUE(signIn.success);
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->id, 12) << "the device copy follows the sign-in";
  m->GetUserInfo(afterSignIn.Take());
  ASSERT_TRUE(Pump([&] { return afterSignIn.calls == 1; }));
  EXPECT_TRUE(afterSignIn.success);
  EXPECT_EQ(model_->user->Value()->id, 12);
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
  // The array has three elements, an object, the number 7 and another object, so the item with id
  // 4 moves up to index 1. That item has no quantity or price and is still accepted.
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
  // The answer event is raised even though the body could not be parsed and the callback got a
  // null result.
  EXPECT_EQ(*counters_[0], 1);
}

TEST_F(HttpManager, AHugeAnswerIsANetworkFailureAndNoLogLineHoldsMoreThanAFewKB) {
  auto* m = StartManager();
  const std::string big(200 * 1024, 'b');
  server_.Answer("POST", "/v1/purchase-item", {500, big, "text/plain"});
  Got<UserState> purchase;
  m->PurchaseItem(1, purchase.Take());
  ASSERT_TRUE(Pump([&] { return purchase.calls == 1; }));
  // The body is 200 * 1024 = 204800 bytes; the log keeps its first 4096 and appends the full size.
  // With the prefix of 17 characters and the suffix of 25 that makes 4138, which is why 4200
  // serves as the bound for a line further down.
  EXPECT_TRUE(log_.Contains("Post response :: " + big.substr(0, 4096) + "... (204800 bytes in all)"));

  // Over the limit: never read whole, never parsed, never logged.
  const std::string huge = R"({"id":1,"username":")" + std::string(2 * 1024 * 1024, 'h') + R"("})";
  // The name alone is 2097152 bytes, twice the limit of 1048576. The status is 200 and the JSON is
  // well formed, so the size is the only reason for this to fail.
  server_.Answer("GET", "/v1/me", {200, huge});
  Got<User> me;
  m->GetUserInfo(me.Take());
  ASSERT_TRUE(Pump([&] { return me.calls == 1; }));
  EXPECT_FALSE(me.success);
  EXPECT_EQ(model_->user->Value(), nullptr);
  EXPECT_TRUE(log_.Contains("Error: Answer larger than 1048576 bytes"));

  // Under the limit but nested a million deep: read, found to be no account, logged short.
  const std::string nested = std::string(500000, '[') + std::string(500000, ']');
  // These 1000000 bytes stay below the limit of 1048576, so this body gets past the size check and
  // has to be turned down for its content, without the nesting exhausting the stack.
  server_.Answer("GET", "/v1/me", {200, nested});
  Got<User> deep;
  m->GetUserInfo(deep.Take());
  ASSERT_TRUE(Pump([&] { return deep.calls == 1; }));
  EXPECT_FALSE(deep.success);
  EXPECT_EQ(model_->user->Value(), nullptr);
  for (const auto& line : log_.Texts()) EXPECT_LT(line.size(), 4200u) << line.substr(0, 80);

  // The log line of a long request log is cut too.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(m->proxy()->WriteLog({RequestType::GET, "v1/acquire-heart", ""}));
  // No request runs after the writes, so the last line in the log is the one from the last write,
  // when the stored log was at its longest.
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
  // A GET that gets no answer raises no answer event, whereas the POST below raises one. Code that
  // listens to the event cannot count on it after a failed GET.
  EXPECT_EQ(*counters_[0], 0);
  auto texts = log_.Texts();
  // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
  ASSERT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Error: ", 0) == 0; }));
  EXPECT_FALSE(log_.Contains("Post response :: "));

  Got<ChangeUsername> post;
  m->ChangeName("x", post.Take());
  ASSERT_TRUE(Pump([&] { return post.calls == 1; }));
  EXPECT_FALSE(post.success);
  EXPECT_EQ(post.result, nullptr);
  // The count is still that of the whole test: 0 from the GET and 1 from the POST.
  EXPECT_EQ(*counters_[0], 1);
  texts = log_.Texts();
  // The whole line is compared, so the POST must have logged its prefix with an empty body behind
  // it.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Post response :: "), 1);
  EXPECT_TRUE(log_.Contains("Response cannot be parsed!! Result will be default"));
  // One error line belongs to the GET and one to the POST.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Error: ", 0) == 0; }),
            2);
}

TEST_F(HttpManager, WaitingEndsAfterFiveSecondsWhenTheAnswerTakesLonger) {
  auto* m = StartManager();
  std::vector<bool> seen;
  // Subscribing reports the current value at once, which is why the list expected at the end
  // starts with false.
  m->waitingForResponse().Subscribe([&](bool v) { seen.push_back(v); }).AddTo(m);
  server_.Answer("POST", "/v1/change-user-name", {200, R"({"username":"slow","changed":true})"});
  // The server takes the request but keeps the answer back until Release, so the timer is what has
  // to end the wait.
  server_.Hold("POST", "/v1/change-user-name");
  Got<ChangeUsername> got;
  // The wait is started before the request is sent and returns the manager, so the two calls can
  // be chained.
  m->WaitForResponse().ChangeName("slow", got.Take());
  EXPECT_TRUE(m->waitingForResponse().Value());
  // Let the request reach the server without letting game time pass.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polling by hand moves the network along without running a frame. Pump is avoided here because
  // the count of 300 frames below has to begin at a known point. The deadline in real time keeps a
  // lost request from hanging the test.
  while (server_.Waiting() == 0 && std::chrono::steady_clock::now() < end) {
    engine::Platform::Web().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(server_.Waiting(), 1);
  // At 60 frames a second, 299 frames are about 4.98 s, and the one after them reaches 5 s
  // exactly, so the two checks pin the end of the wait to a single frame.
  engine_->RunFrames(299);  // 4.98 s
  EXPECT_TRUE(m->waitingForResponse().Value());
  engine_->RunFrames(1);  // 5 s
  EXPECT_FALSE(m->waitingForResponse().Value());
  EXPECT_EQ(got.calls, 0);

  server_.Release();
  ASSERT_TRUE(Pump([&] { return got.calls == 1; }));
  // The end of the wait does not cancel the request: its late answer still reaches the callback.
  // It does not touch the flag again either, as the list of seen values has no fourth entry.
  EXPECT_TRUE(got.success);
  EXPECT_EQ(got.result->username, "slow");
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(HttpManager, AnyAnswerOfTheServerEndsTheWait) {
  auto* m = StartManager();
  Got<Leaderboard> other;
  // The wait is not tied to a request, so it can be started alone and the next answer to arrive
  // ends it.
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
  // The store holds the token under this key once the sign-in has succeeded.
  EXPECT_EQ(fakes_.credentials->Get("idtoken"), token);

  UseClosedPort();  // the error line of a failed login must not quote the token either
  Got<User> failed;
  m->LoginByIdToken("mina", token, failed.Take());
  ASSERT_TRUE(Pump([&] { return failed.calls == 1; }));
  EXPECT_FALSE(failed.success);
  for (const auto& line : log_.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
  // Preference values can be of several types, and only the strings can contain the token, so the
  // others are passed over.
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
    // The callback may come before the account fetch has been sent, so both the call and the
    // second request are waited for. Settle then lets the answer to that fetch arrive before the
    // model is read.
    ASSERT_TRUE(Pump([&] { return calls == 1 && server_.Count() == before + 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(user != nullptr, c.account);
    if (user) {
      EXPECT_EQ(user->id, 77);
    }
    EXPECT_EQ(model_->heart->Value(), 2) << "the account is fetched either way";
    // The server still holds the requests of earlier rounds, so only those from this round's start
    // are compared: the sign-in first, then the fetch.
    const auto lines = server_.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
              (std::vector<std::string>{"GET /afauth/register-by-id-token/", "GET /v1/me"}));
    EXPECT_EQ(server_.Requests()[before].target,
              "/afauth/register-by-id-token/?id_token=" + std::string(YorlaAPINetworkManager::defaultTestUserIdToken) +
                  "&default_name=test");
  }
}

TEST_F(HttpManager, TutorialClaimAnswersOnceTheAccountIsFetchedAgainAndStaysSilentOnFailure) {
  auto* m = StartManager();
  server_.Script("POST", "/v1/claim-tutorial-reward", {{500, "{}"}, {200, "{}"}});
  server_.Answer("GET", "/v1/me", {200, R"({"id":3,"username":"kim","user_state":{"done_tutorial":true}})"});
  Got<Unit> first;
  m->ClaimTutorialReward(first.Take());
  // The count alone would already be met when the request arrives at the server. Requiring that
  // nothing is in flight makes sure the 500 has come back, and the extra frames give a wrong
  // callback the time to show up.
  ASSERT_TRUE(Pump([&] { return server_.Count() == 1 && engine::Platform::Web().InFlight() == 0; }));
  engine_->RunFrames(10);
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"POST /v1/claim-tutorial-reward"}));

  Got<Unit> second;
  m->ClaimTutorialReward(second.Take());
  // A caller hears nothing at all when the claim fails, so code that waits for this callback needs
  // another way out.
  ASSERT_TRUE(Pump([&] { return second.calls == 1; }));
  EXPECT_TRUE(second.success);
  // The answer comes with the account already fetched again.
  EXPECT_TRUE(model_->doneTutorial->Value());
  EXPECT_EQ(server_.Lines().back(), "GET /v1/me");
}

// A device clock moved fast: the server's answers say what its clock reads, and the game judges by that. 12 s fast
// ended a free period that still runs; over 60 s put a race start in the server's future; 15 minutes made a heart
// that is not due look due, granted at every fetch.
TEST_F(HttpManager, TheServersClockDecidesWhatTheServerJudgesWhateverTheDevicesClock) {
  auto* m = StartManager();
  server_.SetHeader("Date", "Wed, 01 May 2024 03:00:00 GMT");  // 12:00:00 in Korea
  server_.Answer("GET", "/v1/me",
                 {200, R"({"id":3,"username":"kim","user_state":{"heart":0,"heart_filled_at":"2024-05-01T12:10:00",)"
                       R"("heart_free_until":"2024-05-01T12:00:10"}})"});
  for (const char* device : {"2024-05-01T12:00:12", "2024-05-01T12:01:15", "2024-05-01T12:15:00"}) {
    SCOPED_TRACE(device);
    // The device clock is set before the fetch, so that the fetch is what corrects the time.
    // Clearing the preferences removes the heart use logged in the previous round; without that
    // the check for a single pending entry would fail from the second round on.
    SetKoreaTime(device);
    engine::Platform::Prefs().DeleteAll();
    Got<User> user;
    m->GetUserInfo(user.Take());
    ASSERT_TRUE(Pump([&] { return user.calls == 1; }));
    ASSERT_TRUE(user.success);
    EXPECT_EQ(FormatTimeText(KoreaTime::Now()), "2024-05-01T11:59:59") << "a second behind the server, never ahead";

    Got<UserState> acquired;
    // The heart calls are checked without pumping, since they are decided on the device at once.
    // At 11:59:59 the heart due at 12:10 is refused, although a device reading 12:15:00 would have
    // granted it.
    m->AcquireHeart(acquired.Take());
    EXPECT_FALSE(acquired.success) << "the next heart is due at 12:10 on the server's clock";
    Got<UserState> used;
    // The account has 0 hearts, so this can only succeed through the free period. All three device
    // times lie past its end at 12:00:10, but the corrected 11:59:59 does not.
    m->UseHeart(used.Take());
    EXPECT_TRUE(used.success) << "the free period runs until 12:00:10 on the server's clock";
    // Only the use is in the log; the refused acquire has left no entry. The time written with it
    // is the corrected one, not the device's.
    const auto logged = RequestLog().Pending();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(Form::parse(logged[0].formAsJson).value("use_at", ""), "2024-05-01T11:59:59");
  }
}

// What the server refuses long after the screen moved on is told to the player: the refusals the notice knows come up
// as announcements with their caption; the others, a lost session and a server in trouble only go to the log.
TEST_F(HttpManager, TheServersRefusalsAreHeardAndThoseThatMatterToThePlayerAreTold) {
  auto* c = scene_->CreateRoot("Core");
  auto* core = c->AddComponent<CoreSystem>();
  auto* queue = c->AddComponent<EventPopupQueue>();
  // The core object is given its queue and its manager before the notice is added and gets its
  // first frame.
  core->eventPopupQueue = queue;
  auto* m = StartManager();
  core->yorlaAPINetworkManager = m;
  c->CreateChild("Notice")->AddComponent<ServerRefusalNotice>();
  engine_->RunFrames(1);
  std::vector<std::pair<std::string, std::string>> heard;
  // The path of a refusal has no leading slash, just as the entries of the request log are
  // written.
  m->OnRefused().Subscribe([&](const ServerRefusal& r) { heard.emplace_back(r.path, r.code); }).AddTo(m);

  server_.Answer("POST", "/v1/use-heart", {409, R"({"error":"use_at_in_future","message":"later than now"})"});
  server_.Answer("POST", "/v1/use-item", {409, R"({"error":"no_item","message":"not held"})"});
  server_.Answer("GET", "/v1/heart-free-expired", {409, R"({"error":"free_period_running","message":"runs"})"});
  // These two refusals come from an upload of the log, where no caller is waiting for the single
  // request. The third comes from a direct call, so both ways are shown to report.
  ASSERT_TRUE(m->proxy()->WriteLog({RequestType::POST, "v1/use-heart", R"({"use_at":"2024-05-01T12:01:15"})"}));
  ASSERT_TRUE(m->proxy()->WriteLog({RequestType::POST, "v1/use-item", R"({"shield":true,"booster":false})"}));
  bool flushed = false;
  m->proxy()->FlushLog([&](const FlushOutcome&) { flushed = true; });
  ASSERT_TRUE(Pump([&] { return flushed; }));
  Got<UserState> expired;
  m->HeartFreeExpired(expired.Take());
  ASSERT_TRUE(Pump([&] { return expired.calls == 1; }));
  // These answers also carry an error code, but with 401 and 503 instead of 409. They are expected
  // to be missing from the list of refusals heard.
  server_.Answer("GET", "/v1/top-100", {401, R"({"error":"no_session","message":"sign in first"})"});
  server_.Answer("GET", "/v1/shop-items", {503, R"({"error":"unavailable","message":"later"})"});
  Got<Leaderboard> board;
  m->GetLeaderboard(board.Take());
  Got<ShopItemList> shop;
  m->GetShopItems(shop.Take());
  ASSERT_TRUE(Pump([&] { return board.calls == 1 && shop.calls == 1; }));

  EXPECT_EQ(heard,
            (std::vector<std::pair<std::string, std::string>>{{"v1/use-heart", "use_at_in_future"},
                                                              {"v1/use-item", "no_item"},
                                                              {"v1/heart-free-expired", "free_period_running"}}));
  std::vector<std::string> told;
  // Each popup is taken off after it is read, so the loop ends with an empty queue and the
  // captions are in the order they were queued.
  while (auto head = queue->Peek()) {
    auto* refused = dynamic_cast<ServerRefusedEventPopup*>(head.get());
    ASSERT_NE(refused, nullptr);
    told.push_back(refused->caption);
    queue->Dequeue();
  }
  // Three refusals were heard but only two are told: "no_item" gets no announcement.
  EXPECT_EQ(told, (std::vector<std::string>{ServerRefusalNotice::CaptionFor("use_at_in_future"),
                                            ServerRefusalNotice::CaptionFor("free_period_running")}));
  // Without this the comparison above would also pass if the captions were empty on both sides.
  EXPECT_FALSE(told[0].empty());
}

TEST_F(HttpManager, UsingNoItemAnswersAtOnceAndSendsNothing) {
  auto* m = StartManager();
  Got<Unit> got;
  m->UseItem(false, false, got.Take());
  // No frame has run since the call, so the answer came from within UseItem itself.
  EXPECT_EQ(got.calls, 1);
  EXPECT_TRUE(got.success);
  ASSERT_NE(got.result, nullptr);
  // A few frames give a delayed request the chance to appear. The empty log shows that nothing was
  // stored for a later upload either.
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
  // The model holds the very object that the callback received, not a copy, so a change through
  // one is seen through the other.
  EXPECT_EQ(model_->user->Value(), got.result);
  EXPECT_EQ(model_->pearl->Value(), 30);
  EXPECT_EQ(model_->userTier->Value()->tier, 12);
  // The state is also kept on the device as JSON, in the same form that ToJson produces.
  EXPECT_EQ(engine::Platform::Prefs().GetString("user_state"), ToJson(*got.result->user_state));

  Got<User> bad;
  m->GetUserInfo(bad.Take());
  ASSERT_TRUE(Pump([&] { return bad.calls == 1; }));
  EXPECT_FALSE(bad.success);
  EXPECT_EQ(bad.result, nullptr);
  // The failed fetch has status 200, so it is the body that is refused, and the account from the
  // first fetch stays in place.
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
  // Each state gets exactly one outgoing transition, so index 0 leads to the other state in both
  // directions.
  auto link = [](State* from, State* to) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    from->transitions.push_back(t);
  };
  link(lobby, inGame);
  link(inGame, lobby);
  fsm->initializeOnStart = true;
  // The state machine has to be known to the manager from its start, since entering and leaving
  // the race is what sets off the uploads here.
  auto* m = StartManager(fsm);
  engine_->RunFrames(1);
  lobby->MakeTransition(0);
  // The log is still empty, so the upload consists of its ping alone.
  ASSERT_TRUE(Pump([&] { return server_.Count() == 1; }));
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping"}));
  EXPECT_TRUE(Settle());
  inGame->MakeTransition(0);  // home the first time: what an earlier launch left goes too
  ASSERT_TRUE(Pump([&] { return server_.Count() == 2; }));
  EXPECT_TRUE(Settle());
  lobby->MakeTransition(0);
  ASSERT_TRUE(Pump([&] { return server_.Count() == 3; }));
  EXPECT_TRUE(Settle());
  inGame->MakeTransition(0);  // home again: nothing more
  engine_->RunFrames(5);
  EXPECT_TRUE(Settle());
  EXPECT_EQ(server_.Count(), 3u);

  // Two races in a row while the first upload still waits for the server: one upload, in order, one at a time.
  PlayerPrefsProxy* proxy = m->proxy();
  ASSERT_NE(proxy, nullptr);
  Form first;
  first["use_at"] = "2024-05-01T11:58:00";
  Form second;
  second["use_at"] = "2024-05-01T11:59:00";
  ASSERT_TRUE(proxy->WriteLog({RequestType::POST, "v1/use-heart", first.dump()}));
  ASSERT_TRUE(proxy->WriteLog({RequestType::POST, "v1/use-heart", second.dump()}));
  // The hold applies to this path only, so the ping passes and the upload then stops at the first
  // of the two entries.
  server_.Hold("POST", "/v1/use-heart");
  lobby->MakeTransition(0);
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  // Going home and into the race again while the first entry is held must not start a second
  // upload; that would show as another waiting request or as a further ping.
  inGame->MakeTransition(0);
  lobby->MakeTransition(0);
  engine_->RunFrames(20);
  EXPECT_EQ(server_.Waiting(), 1) << "never two requests of the log in flight";
  server_.Release();
  // The 7 are the 3 pings from before, this upload's ping, the two heart uses and the account
  // fetch that follows them. That puts the two uses at index 4 and 5, where the forms are checked
  // for their order.
  ASSERT_TRUE(Pump([&] { return server_.Count() == 7 && !proxy->Uploading(); }));
  EXPECT_TRUE(Settle());
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "GET /ping", "GET /ping", "GET /ping",
                                                       "POST /v1/use-heart", "POST /v1/use-heart", "GET /v1/me"}));
  EXPECT_EQ(server_.Requests()[4].form, (Fields{{"use_at", "2024-05-01T11:58:00"}}));
  EXPECT_EQ(server_.Requests()[5].form, (Fields{{"use_at", "2024-05-01T11:59:00"}}));
}

TEST_F(HttpManager, BeforeItStartsNoRequestIsRouted) {
  auto* node = scene_->CreateRoot("Net");
  // The node is switched off before the component is added, so the manager gets no chance to
  // start.
  node->SetActive(false);
  auto* m = node->AddComponent<YorlaAPINetworkManager>();
  m->aPIModel = model_;
  Got<Leaderboard> lb;
  Got<Unit> item;
  // Both calls answer with a failure before they return, whether the operation would be sent
  // directly or go through the log. A caller is never left waiting, and nothing is sent later when
  // frames run.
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
  // The 3 requests are the ping, the record and the account fetch that follows the upload. Waiting
  // for the upload to end as well lets the log be emptied before it is checked.
  ASSERT_TRUE(Pump([&] { return server_.Count() == 3 && !m->proxy()->Uploading(); }));
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "POST /v1/race-record", "GET /v1/me"}));
  EXPECT_EQ(server_.Requests()[1].form, (Fields{{"record", record}, {"ranking", "3"}}));
  EXPECT_EQ(engine::Platform::Prefs().GetString("log"), "");

  // No server: the record stays in the log for the next upload.
  UseClosedPort();
  m->UploadRaceRecord(record, 9);
  ASSERT_TRUE(Pump([&] { return !m->proxy()->Uploading(); }));
  EXPECT_TRUE(Settle());
  // The ping cannot get through, so the entry is not removed. The log is stored as text in the
  // preferences, which is why finding the path in it is enough.
  EXPECT_NE(engine::Platform::Prefs().GetString("log").find("v1/race-record"), std::string::npos);
}
