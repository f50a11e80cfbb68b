/*
 * Tests the proxy that answers heart and item requests on the device, logs them and uploads the
 * log later. The Mediate calls apply the rules to the stored "user_state" and append the request
 * to the stored "log"; FlushLog pings the server, sends the entries one at a time and fetches the
 * account once none is left. Local answers arrive inside the call, whereas an upload needs frames
 * to run until its callback comes. The tests look at the stored texts, the model, the log lines
 * and the requests a fake server received.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/network/RequestLog.h"
#include "game/support/ServerTestSupport.h"

using namespace YorlaAPI;
namespace fs = std::filesystem;

namespace {

// Asks the platform on each call instead of keeping a reference, because tests replace the store
// with SetPrefs.
engine::PreferenceStore& Prefs() { return engine::Platform::Prefs(); }

// What the next upload would send.
std::vector<ProxyLog> StoredLog() { return RequestLog().Pending(); }

// A logged request as it was made: the identity the log gave it (which must be there, and new) taken off.
ProxyLog Unnamed(ProxyLog entry) {
  // Static, so an identity is compared with those of all earlier calls in the same run, not just
  // those of one test.
  static std::set<std::string> seen;
  const std::string id = RequestIdOf(entry);
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << "named: " << id;
  EXPECT_TRUE(seen.insert(id).second) << "a name of its own: " << id;
  if (entry.requestType == RequestType::GET) {
    // A GET carries its identity in the query. Everything from that "?" to the end is cut, so it
    // has to be the last part of the URL.
    entry.url.erase(entry.url.find(std::string("?") + kRequestIdField + "="));
  } else {
    // A POST carries it as a field of the JSON form, which has to be parsed and written out again
    // without it.
    Form form = Form::parse(entry.formAsJson);
    form.erase(kRequestIdField);
    entry.formAsJson = form.dump();
  }
  return entry;
}

// Returns a separate account on each call, with id 11, tier 20, a due time of 11:50 and no free
// period unless told otherwise.
std::shared_ptr<User> Account(int heart, std::string filledAt = "2024-05-01T11:50:00", std::string freeUntil = "") {
  auto u = std::make_shared<User>();
  u->id = 11;
  u->username = "mina";
  u->user_state = std::make_shared<UserState>();
  u->user_state->heart = heart;
  u->user_state->heart_filled_at = std::move(filledAt);
  u->user_state->heart_free_until = std::move(freeUntil);
  u->user_tier = std::make_shared<UserTier>();
  u->user_tier->tier = 20;
  return u;
}

Form UseAt(const std::string& text) {
  Form f;
  f["use_at"] = text;
  return f;
}

// The values are JSON booleans; the use-item handler refuses a form holding texts such as "yes".
Form Items(bool shield, bool booster) {
  Form f;
  f["shield"] = shield;
  f["booster"] = booster;
  return f;
}

class Proxy : public server_test::ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    // The proxy is held in an optional so that a test can destroy or rebuild it. It is made after
    // the base set-up, which provides the model.
    proxy_.emplace(model_);
    proxy_->OnGetResponse().Subscribe([this] { ++answerEvents_; }).AddTo(bag_);
  }
  // Undoes SetUp in reverse: first the subscriptions, then the proxy, and the base fixture's parts
  // last.
  void TearDown() override {
    bag_.Dispose();
    proxy_.reset();
    ServerClientTest::TearDown();
  }

  /// Flushes the stored log and runs frames until the flush is over.
  FlushOutcome Flush() {
    // Empty until the callback runs, which makes it the signal that Pump waits for.
    std::optional<FlushOutcome> outcome;
    proxy_->FlushLog([&](const FlushOutcome& o) { outcome = o; });
    EXPECT_TRUE(Pump([&] { return outcome.has_value(); }));
    EXPECT_TRUE(Settle());
    // If the wait ran out, the failure is already recorded and a default outcome lets the test go
    // on to its remaining checks.
    return outcome.value_or(FlushOutcome{});
  }

  std::optional<PlayerPrefsProxy> proxy_;
  engine::rx::CompositeDisposable bag_;
  int answerEvents_ = 0;
};

TEST_F(Proxy, MirrorsTheAccountItsStateAndItsTierToTheDevice) {
  auto u = Account(3);
  model_->SetUser(u);
  EXPECT_EQ(Prefs().GetString("user"), ToJson(*u));
  EXPECT_EQ(Prefs().GetString("user_state"), ToJson(*u->user_state));
  EXPECT_EQ(Prefs().GetString("user_tier"), ToJson(*u->user_tier));

  // Works on a copy and hands it over with SetUserState, because the mirror follows the model's
  // notification; an edit in place would not send one.
  auto s = std::make_shared<UserState>(*u->user_state);
  s->heart = 1;
  s->pearl = 70;
  model_->SetUserState(s);
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->pearl, 70);
  // The account stored under "user" contains a state of its own, which has to change together with
  // the separate "user_state" text.
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->user_state->heart, 1);

  auto t = std::make_shared<UserTier>();
  t->tier = 45;
  t->rating = 640;
  model_->SetUserTier(t);
  EXPECT_EQ(Prefs().GetString("user_tier"), ToJson(*t));
  // The same holds for the tier inside the stored account.
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->user_tier->rating, 640);

  // A proxy made when the model already holds an account writes it at once.
  Prefs().DeleteAll();
  // The store was emptied just before, and the model does not change afterwards, so the text found
  // below comes from this construction.
  PlayerPrefsProxy late(model_);
  EXPECT_EQ(Prefs().GetString("user_state"), ToJson(*s));
}

// The three requests answered on the device: their rules, what they store, and whether they are logged.
TEST_F(Proxy, LocalHandlersApplyTheServerRulesToTheDeviceCopy) {
  // Names the three local handlers, so that one table can drive requests that differ in method,
  // path, form and answer type.
  enum class Op { Acquire, UseHeart, UseItem };
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // "user_state" JSON; nothing: no state stored
    std::string now;
    Op op;
    Form form;
    // Also decides the log check: a success leaves one entry, a refusal none.
    bool success;
    int heart = -1;  // expected stored values after (-1: not checked)
    std::string filledAt{};
    int shield = -1;
    int booster = -1;
  };
  // Goes through ToJson, so the stored text has the proxy's own format and a refusal can be
  // checked by comparing texts.
  auto state = [](int heart, const std::string& filled, const std::string& freeUntil = "", int shield = 0,
                  int booster = 0) {
    UserState s;
    s.heart = heart;
    s.heart_filled_at = filled;
    s.heart_free_until = freeUntil;
    s.shield = shield;
    s.booster = booster;
    return ToJson(s);
  };
  const std::string noon = "2024-05-01T12:00:00";
  // Acquiring needs fewer than 5 hearts and a due time at most 5 seconds ahead: at noon 12:00:05
  // is granted and 12:00:06 is refused. The next due time is the old one plus 15 minutes, not the
  // present plus 15, so an overdue 09:00:00 becomes 09:15:00 and later hearts can still be
  // claimed. A due time that is empty or unreadable refuses the request.
  const std::vector<Case> cases = {
      {"acquire with 5 held", state(5, "2024-05-01T11:00:00"), noon, Op::Acquire, {}, false, 5, "2024-05-01T11:00:00"},
      {"acquire 3 s early",
       state(3, "2024-05-01T12:15:00"),
       "2024-05-01T12:14:57",
       Op::Acquire,
       {},
       true,
       4,
       "2024-05-01T12:30:00"},
      {"acquire exactly 5 s early",
       state(3, "2024-05-01T12:00:05"),
       noon,
       Op::Acquire,
       {},
       true,
       4,
       "2024-05-01T12:15:05"},
      {"acquire 6 s early", state(3, "2024-05-01T12:00:06"), noon, Op::Acquire, {}, false, 3, "2024-05-01T12:00:06"},
      {"acquire long overdue dates from the due time",
       state(4, "2024-05-01T09:00:00"),
       noon,
       Op::Acquire,
       {},
       true,
       5,
       "2024-05-01T09:15:00"},
      {"acquire with an unreadable due time", state(2, "soon"), noon, Op::Acquire, {}, false, 2, "soon"},
      {"acquire with no due time", state(2, ""), noon, Op::Acquire, {}, false, 2, ""},
      {"acquire with no state", std::nullopt, noon, Op::Acquire, {}, false},
      {"use the first of 5", state(5, "2024-05-01T08:00:00"), noon, Op::UseHeart, UseAt(noon), true, 4,
       "2024-05-01T12:15:00"},
      {"use one of 3", state(3, "2024-05-01T12:07:00"), noon, Op::UseHeart, UseAt(noon), true, 2,
       "2024-05-01T12:07:00"},
      {"use with 0", state(0, "2024-05-01T12:07:00"), noon, Op::UseHeart, UseAt(noon), false, 0},
      {"use with 0 in a free period", state(0, "2024-05-01T12:07:00", "2024-05-01T13:00:00"), noon, Op::UseHeart,
       UseAt(noon), true, 0},
      {"use when the free period ends at the use time", state(2, "x", noon), noon, Op::UseHeart, UseAt(noon), true, 2},
      {"use after the free period", state(2, "x", "2024-05-01T11:59:59"), noon, Op::UseHeart, UseAt(noon), true, 1},
      {"use at an unreadable time", state(2, "x"), noon, Op::UseHeart, UseAt("noon"), false, 2},
      {"use with no use time", state(2, "x"), noon, Op::UseHeart, Form::object(), false, 2},
      {"use with an unreadable free period counts hearts", state(2, "x", "2020-03-01 09:05:00"), noon, Op::UseHeart,
       UseAt(noon), true, 1},
      {"use with no state", std::nullopt, noon, Op::UseHeart, UseAt(noon), false},
      {"shield and booster with only boosters", state(1, "", "", 0, 2), noon, Op::UseItem, Items(true, true), false, -1,
       "", 0, 2},
      {"booster", state(1, "", "", 0, 1), noon, Op::UseItem, Items(false, true), true, -1, "", 0, 0},
      {"shield and booster", state(1, "", "", 2, 1), noon, Op::UseItem, Items(true, true), true, -1, "", 1, 0},
      {"items with a form that is not booleans", state(1, "", "", 2, 2), noon, Op::UseItem,
       Form::parse(R"({"shield":"yes","booster":true})"), false, -1, "", 2, 2},
      {"items with no state", std::nullopt, noon, Op::UseItem, Items(true, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, so the single log entry expected below can come from
    // this case alone.
    Prefs().DeleteAll();
    if (c.stored) Prefs().SetString("user_state", *c.stored);
    SetKoreaTime(c.now);
    int calls = 0;
    // Starts as the opposite of the expectation, so a callback that never runs cannot pass.
    bool success = !c.success;
    std::shared_ptr<UserState> answered;
    auto onState = [&](bool s, std::shared_ptr<UserState> r) {
      ++calls;
      success = s;
      answered = r;
    };
    switch (c.op) {
      case Op::Acquire: proxy_->MediateGetRequest<UserState>("v1/acquire-heart", onState); break;
      // Going from 5 to 4 starts the refill clock at the use time plus 15 minutes, noon giving
      // 12:15:00; going from 3 to 2 keeps the running due time. In a free period the heart count
      // stays, even at 0, and the period includes its last second: one ending at noon still covers
      // a use at noon. An unreadable period counts as none, but an unreadable or absent use time
      // refuses the request.
      case Op::UseHeart: proxy_->MediatePostRequest<UserState>("v1/use-heart", c.form, onState); break;
      case Op::UseItem:
        // Answered with Unit instead of a state, hence the separate callback; the Unit is present
        // on refusal too. Items are taken together or not at all: asking for both with 0 shields
        // and 2 boosters leaves 0 and 2.
        proxy_->MediatePostRequest<Unit>("v1/use-item", c.form, [&](bool s, std::shared_ptr<Unit> r) {
          ++calls;
          success = s;
          EXPECT_NE(r, nullptr);
        });
        break;
    }
    EXPECT_EQ(calls, 1) << "answered at once";
    EXPECT_EQ(success, c.success);
    const auto after = PlayerPrefsProxy::GetUserState();
    if (!c.stored) {
      EXPECT_EQ(after, nullptr);
      EXPECT_EQ(answered, nullptr);
    } else {
      ASSERT_NE(after, nullptr);
      if (!c.success) {
        // Compares the raw text, so even a rewrite with equal values would show.
        EXPECT_EQ(Prefs().GetString("user_state"), *c.stored) << "a refusal changes nothing";
      }
      if (c.heart >= 0) {
        EXPECT_EQ(after->heart, c.heart);
      }
      if (c.heart >= 0 && !c.filledAt.empty()) {
        EXPECT_EQ(after->heart_filled_at, c.filledAt);
      }
      if (c.shield >= 0) {
        EXPECT_EQ(after->shield, c.shield);
      }
      if (c.booster >= 0) {
        EXPECT_EQ(after->booster, c.booster);
      }
      // Use-item has no state in its answer, so this comparison applies to the two heart requests.
      if (c.op != Op::UseItem) {
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(ToJson(*answered), ToJson(*after)) << "the answer is the stored state";
      }
    }
    const auto logged = StoredLog();
    if (c.success) {
      ASSERT_EQ(logged.size(), 1u);
      const ProxyLog entry = Unnamed(logged[0]);
      const bool get = c.op == Op::Acquire;
      EXPECT_EQ(entry.requestType, get ? RequestType::GET : RequestType::POST);
      EXPECT_EQ(entry.url, c.op == Op::Acquire    ? "v1/acquire-heart"
                           : c.op == Op::UseHeart ? "v1/use-heart"
                                                  : "v1/use-item");
      // With the identity removed, a GET has an empty form and a POST has exactly the form it was
      // given.
      EXPECT_EQ(entry.formAsJson, get ? "" : c.form.dump());
    } else {
      EXPECT_TRUE(logged.empty()) << "a refused request is not logged";
    }
  }
  EXPECT_TRUE(log_.Contains("AcquireHeart!!"));
  // A few frames give a wrongly sent request the chance to show up at the server.
  engine_->RunFrames(3);
  EXPECT_EQ(server_.Count(), 0u) << "nothing answered locally reaches the server";
  // OnGetResponse stands for server answers, so local ones must not raise it.
  EXPECT_EQ(answerEvents_, 0);
}

TEST_F(Proxy, TheLogIsStoredAsAListAndReadBackAsWritten) {
  const std::vector<ProxyLog> entries = {{RequestType::POST, "v1/use-heart", R"({"use_at":"2024-05-01T12:00:00"})"},
                                         {RequestType::GET, "v1/acquire-heart", ""},
                                         {RequestType::POST, "v1/use-item", R"({"shield":true,"booster":false})"}};
  for (const auto& e : entries) proxy_->WriteLog(e);
  // WriteLog stores an entry as given; the identity that Unnamed removes is added when a request
  // goes through a Mediate call.
  EXPECT_EQ(StoredLog(), entries);
  // Pins the stored format, which has to stay readable across program runs: POST is 1, GET is 0,
  // and the form is a JSON text inside the JSON, with its quotes escaped.
  EXPECT_EQ(Prefs().GetString("log"),
            R"({"list":[{"requestType":1,"url":"v1/use-heart","formAsJson":"{\"use_at\":\"2024-05-01T12:00:00\"}"},)"
            R"({"requestType":0,"url":"v1/acquire-heart","formAsJson":""},)"
            R"({"requestType":1,"url":"v1/use-item","formAsJson":"{\"shield\":true,\"booster\":false}"}]})");
  EXPECT_TRUE(log_.Contains(Prefs().GetString("log")));
}

// What becomes of an entry by the answer it gets: it leaves the store only once the server has answered it.
TEST_F(Proxy, AnEntryLeavesTheStoreOnlyOnceTheServerHasAnsweredIt) {
  // Three entries are logged in this order and the answer to the middle one varies, so each case
  // shows what happens to the entry before it, to itself and to the one after.
  const ProxyLog items{RequestType::POST, "v1/use-item", Items(true, false).dump()};
  const ProxyLog acquire{RequestType::GET, "v1/acquire-heart", ""};
  const ProxyLog use{RequestType::POST, "v1/use-heart", UseAt("2024-05-01T12:01:00").dump()};
  const std::vector<std::string> all = {"GET /ping", "POST /v1/use-item", "GET /v1/acquire-heart", "POST /v1/use-heart",
                                        "GET /v1/me"};
  // The first three lines: the upload ends after the second entry, without sending the third or
  // fetching the account.
  const std::vector<std::string> stopped(all.begin(), all.begin() + 3);
  struct Case {
    const char* name;
    // Kept as a function because some cases change more than an answer, and because it has to run
    // after the entries are written.
    std::function<void()> answerTheSecond;
    std::vector<std::string> lines;
    std::vector<ProxyLog> left;
    int uploaded;
    int refused;
    long refusedStatus = 0;
    std::string refusedAnswer{};
  };
  // Code and body are captured by value, since the returned function runs long after this call has
  // ended.
  auto status = [&](int code, std::string body) {
    return [this, code, body] { server_.Answer("GET", "/v1/acquire-heart", {code, body}); };
  };
  // Three outcomes. A 200 with a readable record delivers the entry and goes on. A 403 or 404 is a
  // verdict: the entry moves to "log_refused" and the upload goes on. A 200 without a proper
  // record, a 204, a 429 or a 5xx settles nothing, so the upload stops there and keeps the entry
  // and those behind it.
  const std::vector<Case> cases = {
      {"200", status(200, server_test::kStateAnswer), all, {}, 3, 0},
      // Something answered, but not with the operation's record: nothing is delivered.
      {"200 with a captive portal's page",
       status(200, "<html>Sign in to the cafe's Wi-Fi</html>"),
       stopped,
       {acquire, use},
       1,
       0},
      {"200 with an empty object", status(200, "{}"), stopped, {acquire, use}, 1, 0},
      {"200 with a negative count", status(200, R"({"heart":-5,"pearl":10})"), stopped, {acquire, use}, 1, 0},
      {"204 without a body", status(204, ""), stopped, {acquire, use}, 1, 0},
      {"403 refusal", status(403, R"({"detail":"no heart due"})"), all, {}, 2, 1, 403, R"({"detail":"no heart due"})"},
      {"404 refusal", status(404, "<html>gone</html>"), all, {}, 2, 1, 404, "<html>gone</html>"},
      {"500", status(500, "{}"), stopped, {acquire, use}, 1, 0},
      {"503", status(503, "busy"), stopped, {acquire, use}, 1, 0},
      {"429 asks to come back later", status(429, "slow down"), stopped, {acquire, use}, 1, 0},
      {"time-out",
       [this] {
         // A 300 ms limit together with a held answer produces a real time-out without a long
         // wait.
         engine::CurlWebOptions quick;
         quick.totalTimeoutMs = 300;
         engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir_.path() / "cookies.txt", quick));
         server_.Hold("GET", "/v1/acquire-heart");
       },
       stopped,
       {acquire, use},
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs().DeleteAll();
    model_->SetUser(Account(3, "2024-05-01T12:00:00"));
    // The server reports 9 hearts and the device holds 3, which shows later whose account is in
    // force.
    server_.Answer("GET", "/v1/me", {200, R"({"id":11,"username":"mina","user_state":{"heart":9}})"});
    for (const auto& e : {items, acquire, use}) ASSERT_TRUE(proxy_->WriteLog(e));
    c.answerTheSecond();
    // The server's list grows over all cases, so each case looks only at what was added after this
    // point.
    const size_t before = server_.Count();
    const FlushOutcome o = Flush();
    // Lets go of the request held in the time-out case.
    server_.Release();
    const auto lines = server_.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.lines);
    // Index before is the ping and before + 1 the first entry. The JSON booleans go out as the
    // form texts "True" and "False".
    EXPECT_EQ(server_.Requests()[before + 1].form, (engine::FormFields{{"shield", "True"}, {"booster", "False"}}));
    EXPECT_EQ(StoredLog(), c.left) << "unanswered entries stay, in order";
    EXPECT_TRUE(o.reachedServer);
    EXPECT_EQ(o.total, 3);
    // Uploaded, refused and left add up to the total of 3: 3 + 0 + 0 on success, 2 + 1 + 0 after a
    // refusal, 1 + 0 + 2 after a stop.
    EXPECT_EQ(o.uploaded, c.uploaded);
    EXPECT_EQ(o.refused, c.refused);
    EXPECT_EQ(o.left, static_cast<int>(c.left.size()));
    // The server's account replaces the device copy only once nothing is waiting to be told to it.
    EXPECT_EQ(model_->heart->Value(), c.left.empty() ? 9 : 3);
    EXPECT_EQ(PlayerPrefsProxy::GetUserState()->heart, c.left.empty() ? 9 : 3);
    if (c.refused) {
      // The refused entry is kept with the status and the answer's text, so that it can still be
      // traced.
      const auto refused = nlohmann::json::parse(Prefs().GetString("log_refused"));
      ASSERT_EQ(refused["list"].size(), 1u);
      EXPECT_EQ(refused["list"][0]["url"], "v1/acquire-heart");
      EXPECT_EQ(refused["list"][0]["requestType"], 0);
      EXPECT_EQ(refused["list"][0]["status"], c.refusedStatus);
      EXPECT_EQ(refused["list"][0]["answer"], c.refusedAnswer);
    } else {
      EXPECT_FALSE(Prefs().HasKey("log_refused"));
    }
    if (!c.left.empty()) {
      // The next upload starts where this one stopped, and sends nothing twice.
      engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir_.path() / "cookies.txt"));
      server_.Answer("GET", "/v1/acquire-heart", {200, server_test::kStateAnswer});
      const size_t again = server_.Count();
      const FlushOutcome next = Flush();
      const auto more = server_.Lines();
      // The first entry was delivered by the earlier upload, so POST /v1/use-item must not appear
      // again.
      EXPECT_EQ(std::vector<std::string>(more.begin() + static_cast<long>(again), more.end()),
                (std::vector<std::string>{"GET /ping", "GET /v1/acquire-heart", "POST /v1/use-heart", "GET /v1/me"}));
      EXPECT_EQ(next.uploaded, 2);
      EXPECT_TRUE(StoredLog().empty());
      // Once everything is delivered, the list is empty and the count of answered entries is
      // removed with it.
      EXPECT_EQ(Prefs().GetString("log"), "");
      EXPECT_FALSE(Prefs().HasKey("log_sent"));
    }
  }
}

// A 401 is the server's "who are you?", not its verdict on the entry (an emptied cookie jar gets one for every entry):
// the upload signs in again with the stored identity and sends the entry again; when that cannot be done, the entries
// wait. None is ever moved aside for it.
TEST_F(Proxy, A401SignsInAgainWithTheStoredIdentityAndNeverRefusesTheEntry) {
  const ProxyLog items{RequestType::POST, "v1/use-item", Items(true, false).dump()};
  const ProxyLog acquire{RequestType::GET, "v1/acquire-heart", ""};
  const std::string token = "Zq9StoredIdentityOfMina0000";
  const std::string signIn = "GET /afauth/register-by-id-token/";
  const server_test::FakeGameServer::Reply noSession{401, R"({"error":"no_session"})"};
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    // Successive answers to POST /v1/use-item, so that the repeat after the sign-in can get a
    // different one from the first try.
    std::vector<server_test::FakeGameServer::Reply> items;
    server_test::FakeGameServer::Reply signInAnswer;
    std::vector<std::string> lines;
    std::vector<ProxyLog> left;
  };
  const server_test::FakeGameServer::Reply mina{200, R"({"id":11,"username":"mina"})"};
  // A successful sign-in for the same account sends the entry again and carries on. In the other
  // cases both entries wait: the sign-in failed, no identity was stored, the answer named id 99
  // instead of 11, or the second try got a 401 as well. The last case also shows that signing in
  // is tried once per upload, not in a loop.
  const std::vector<Case> cases = {
      {"signed in again",
       token,
       {noSession, {200, "{}"}},
       mina,
       {"GET /ping", "POST /v1/use-item", signIn, "POST /v1/use-item", "GET /v1/acquire-heart", "GET /v1/me"},
       {}},
      {"the sign-in fails",
       token,
       {noSession},
       {500, "{}"},
       {"GET /ping", "POST /v1/use-item", signIn},
       {items, acquire}},
      {"no identity stored", std::nullopt, {noSession}, mina, {"GET /ping", "POST /v1/use-item"}, {items, acquire}},
      {"the sign-in answers another account",
       token,
       {noSession},
       {200, R"({"id":99,"username":"eve"})"},
       {"GET /ping", "POST /v1/use-item", signIn},
       {items, acquire}},
      {"still 401 after the sign-in",
       token,
       {noSession},
       mina,
       {"GET /ping", "POST /v1/use-item", signIn, "POST /v1/use-item"},
       {items, acquire}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs().DeleteAll();
    // Credentials are kept apart from the preferences, so DeleteAll does not clear them; a new
    // store per case makes "no identity stored" true.
    engine::Platform::SetCredentials(std::make_unique<engine::MemoryCredentialStore>());
    if (c.stored) engine::Platform::Credentials().Set("idtoken", *c.stored);
    // A new proxy for each case, so that none begins with what the last one held in memory.
    proxy_.emplace(model_);
    model_->SetUser(Account(3));
    server_.Script("POST", "/v1/use-item", c.items);
    server_.Answer("GET", "/afauth/register-by-id-token/", c.signInAnswer);
    for (const auto& e : {items, acquire}) ASSERT_TRUE(proxy_->WriteLog(e));
    const size_t before = server_.Count();
    const FlushOutcome o = Flush();
    const auto lines = server_.Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.lines);
    EXPECT_EQ(StoredLog(), c.left);
    EXPECT_EQ(o.refused, 0);
    EXPECT_FALSE(Prefs().HasKey("log_refused"));
    for (const auto& r : server_.Requests()) {
      if (r.path == "/afauth/register-by-id-token/") {
        // The sign-in passes the stored token and, as default_name, the name of the account on the
        // device.
        EXPECT_EQ(r.target, "/afauth/register-by-id-token/?id_token=" + token + "&default_name=mina");
      }
    }
    // The identity goes into a URL, so this checks that no log line repeats it.
    for (const auto& line : log_.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

TEST_F(Proxy, UploadSendsOneEntryAtATimeAndEntriesLoggedMeanwhileGoAfterThem) {
  model_->SetUser(Account(3, "2024-05-01T11:00:00"));
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T11:58:00").dump()});
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T11:59:00").dump()});
  // Taken before the upload, to show later that sending an entry does not change the stored list.
  const auto logged = StoredLog();
  server_.Hold("POST", "/v1/use-heart");
  std::optional<FlushOutcome> outcome;
  proxy_->FlushLog([&](const FlushOutcome& o) { outcome = o; });
  // Waits until the held request has reached the server; from here on the upload is stuck on its
  // first entry.
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  engine_->RunFrames(20);
  // The two requests are the ping and the first use-heart.
  EXPECT_EQ(server_.Count(), 2u) << "the next entry waits for the answer of the one before";
  EXPECT_EQ(StoredLog(), logged) << "the entry in flight is still in the store";

  // A request answered on the device meanwhile goes after them.
  bool accepted = false;
  proxy_->MediateGetRequest<UserState>("v1/acquire-heart", [&](bool s, auto) { accepted = s; });
  ASSERT_TRUE(accepted);
  // The three entries from before, the first of them still unanswered, plus the new one at the
  // end.
  ASSERT_EQ(StoredLog().size(), 4u);

  server_.Release();
  ASSERT_TRUE(Pump([&] { return outcome.has_value(); }));
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "POST /v1/use-heart", "GET /v1/acquire-heart",
                                                       "POST /v1/use-heart", "GET /v1/acquire-heart", "GET /v1/me"}));
  // Both use-heart requests share a path, so their use times show that the order was kept.
  EXPECT_EQ(server_.Requests()[1].form, (engine::FormFields{{"use_at", "2024-05-01T11:58:00"}}));
  EXPECT_EQ(server_.Requests()[3].form, (engine::FormFields{{"use_at", "2024-05-01T11:59:00"}}));
  // The total is what was waiting when the flush began; the fourth entry joined later and is
  // counted in uploaded, which may therefore exceed the total.
  EXPECT_EQ(outcome->total, 3);
  EXPECT_EQ(outcome->uploaded, 4);
  EXPECT_EQ(outcome->left, 0);
  EXPECT_TRUE(StoredLog().empty());
}

TEST_F(Proxy, AFlushAskedForDuringAnUploadJoinsIt) {
  model_->SetUser(Account(3, "2024-05-01T11:00:00"));
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T11:58:00").dump()});
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  server_.Hold("POST", "/v1/use-heart");
  std::vector<FlushOutcome> heard;
  proxy_->FlushLog([&](const FlushOutcome& o) { heard.push_back(o); });
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  EXPECT_TRUE(proxy_->Uploading());
  // The second callback is added to the running upload, and the call without a callback is
  // accepted as well.
  proxy_->FlushLog([&](const FlushOutcome& o) { heard.push_back(o); });
  proxy_->FlushLog();
  engine_->RunFrames(20);
  EXPECT_EQ(server_.Count(), 2u) << "no second ping, no second request in flight";
  server_.Release();
  // Both callbacks hear the outcome of the one upload, with the same 2 entries delivered.
  ASSERT_TRUE(Pump([&] { return heard.size() == 2; }));
  EXPECT_TRUE(Settle());
  EXPECT_EQ(server_.Lines(),
            (std::vector<std::string>{"GET /ping", "POST /v1/use-heart", "GET /v1/acquire-heart", "GET /v1/me"}));
  EXPECT_EQ(heard[0].uploaded, 2);
  EXPECT_EQ(heard[1].uploaded, 2);
  EXPECT_FALSE(proxy_->Uploading());

  // Once it is over, a flush is an upload of its own again.
  Flush();
  // With the log empty again, the new flush ends at its ping and does not fetch the account.
  EXPECT_EQ(server_.Lines().back(), "GET /ping");
}

TEST_F(Proxy, AFlushThatCannotReachTheServerKeepsTheLog) {
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  const std::string stored = Prefs().GetString("log");
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // One server answers without being ready, the other cannot be connected to. The second case
  // changes the API host and does not put it back, so it has to stay last.
  const std::vector<Case> cases = {
      {"ping answered 503",
       [&] {
         server_.Answer("GET", "/ping", {503, "busy"});
       }},
      {"nothing listening",
       [&] { ApiConstants::SetApiHost("http://127.0.0.1:" + std::to_string(server_test::ClosedPort())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    c.arrange();
    const size_t before = server_.Count();
    const FlushOutcome o = Flush();
    EXPECT_FALSE(o.reachedServer);
    EXPECT_TRUE(log_.Contains("Cannot connect to the server! Pass"));
    // Compares the whole stored text: a failed flush must not rewrite, mark or reorder anything.
    EXPECT_EQ(Prefs().GetString("log"), stored);
    // An upper bound, since the closed port lets not even the ping through.
    EXPECT_LE(server_.Count(), before + 1) << "only the ping";
  }
}

// A reachable server with nothing to send: the account is not fetched either, so the device copy
// stays as it is.
TEST_F(Proxy, AFlushOfAnEmptyLogSendsOnlyThePing) {
  const FlushOutcome o = Flush();
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping"}));
  EXPECT_TRUE(o.reachedServer);
  EXPECT_EQ(o.total, 0);
}

TEST_F(Proxy, HostileStoredStateIsRefusedWithoutChangingIt) {
  // "null", "42" and the list are valid JSON but no objects; 1e999 does not fit a double; the
  // brackets test very deep nesting; and the byte 0xff cannot occur in valid UTF-8.
  const std::vector<std::string> unreadable = {
      "not json",
      "[1,2,3]",
      "null",
      "42",
      R"({"heart":1e999})",
      std::string(20000, '[') + std::string(20000, ']'),
      "{\"heart\":2,\"heart_filled_at\":\"2024-05-01T1\xff:00:00\"}",
  };
  for (const auto& text : unreadable) {
    // Cut to 60 characters, because one of the texts has 40000.
    SCOPED_TRACE(text.substr(0, 60));
    Prefs().DeleteAll();
    Prefs().SetString("user_state", text);
    int answers = 0;
    bool anySuccess = false;
    // The second parameter is auto, so that one lambda serves the UserState and the Unit requests.
    auto onState = [&](bool s, auto) {
      ++answers;
      anySuccess |= s;
    };
    proxy_->MediateGetRequest<UserState>("v1/acquire-heart", onState);
    proxy_->MediatePostRequest<UserState>("v1/use-heart", UseAt("2024-05-01T12:00:00"), onState);
    proxy_->MediatePostRequest<Unit>("v1/use-item", Items(true, true), onState);
    EXPECT_EQ(answers, 3);
    EXPECT_FALSE(anySuccess);
    // The text is left as found, so that a refusal does not destroy what might still be recovered.
    EXPECT_EQ(Prefs().GetString("user_state"), text);
    EXPECT_EQ(Prefs().GetString("log"), "");
  }
  // A readable state with one bad field: that field reads as its default, with a Warning naming it.
  log_.Clear();
  Prefs().SetString("user_state", R"({"heart":"five","heart_filled_at":"2024-05-01T11:00:00"})");
  bool granted = false;
  proxy_->MediateGetRequest<UserState>("v1/acquire-heart", [&](bool s, auto) { granted = s; });
  EXPECT_TRUE(granted);
  // The text "five" counts as 0 hearts, and the granted heart makes 1.
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->heart, 1);
  bool warned = false;
  for (const auto& l : log_.lines)
    warned |= l.level == engine::LogLevel::Warning && l.text.find("\"heart\"") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(Proxy, HostileStoredLogIsKeptAsideAndItsUsableEntriesSurvive) {
  // Of seven entries one can be used, the plain acquire-heart. The others are a bare number, an
  // unknown request type, a form that does not parse, an empty URL, a URL with a line break and a
  // form with nested lists.
  const std::string mixed =
      R"({"list":[3,{"requestType":7,"url":"v1/x"},{"requestType":1,"url":"v1/use-heart","formAsJson":"{bad"},)"
      R"({"requestType":0,"url":"","formAsJson":""},{"requestType":0,"url":"v1/acquire-heart","formAsJson":""},)"
      R"({"requestType":0,"url":"v1/acquire-heart\r\nX-Evil: 1","formAsJson":""},)"
      R"({"requestType":1,"url":"v1/use-item","formAsJson":"{\"shield\":[[[true]]]}"}]})";
  struct Case {
    std::string stored;
    size_t usable;
  };
  const std::vector<Case> cases = {{"garbage", 0},         {R"({"list":5})", 0},         {"[]", 0},
                                   {R"({"other":[]})", 0}, {std::string(20000, '{'), 0}, {mixed, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 60));
    Prefs().DeleteAll();
    Prefs().SetString("log", c.stored);
    // Writing has to read the old list first, which is when the unreadable text is put aside.
    proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
    const auto list = StoredLog();
    // The usable entries survive and the new one follows them.
    EXPECT_EQ(list.size(), c.usable + 1);
    EXPECT_EQ(Prefs().GetString("log_unreadable"), c.stored) << "what could not be read is kept";

    // The same bad text again, this time met by the flush without a write before it.
    Prefs().SetString("log", c.stored);
    const size_t before = server_.Count();
    Flush();
    // For the mixed list 1 + 1 + 1 = 3 requests; for the others the ping alone, as no entry is
    // left to send.
    EXPECT_EQ(server_.Count() - before, c.usable ? 1 + c.usable + 1 : 1) << "ping, the usable entries, the account";
    EXPECT_EQ(Prefs().GetString("log"), "");
    EXPECT_EQ(Prefs().GetString("log_unreadable"), c.stored) << "the same text is kept once";
    EXPECT_FALSE(Prefs().HasKey("log_unreadable_2"));
    // A URL with a line break could otherwise bring extra header lines into a request.
    for (const auto& r : server_.Requests()) EXPECT_EQ(r.path.find('\n'), std::string::npos);
  }
}

TEST_F(Proxy, EveryUnreadableLogIsKeptUnderAKeyOfItsOwn) {
  const std::vector<std::string> texts = {"first garbage", R"({"list":{}})", "third"};
  for (const auto& text : texts) {
    // Overwrites the log from the previous round, so each write meets a different unreadable text.
    Prefs().SetString("log", text);
    ASSERT_TRUE(proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""}));
  }
  // The first text takes the plain key and later ones count from 2; no text may replace an earlier
  // one.
  EXPECT_EQ(Prefs().GetString("log_unreadable"), texts[0]);
  EXPECT_EQ(Prefs().GetString("log_unreadable_2"), texts[1]);
  EXPECT_EQ(Prefs().GetString("log_unreadable_3"), texts[2]);
  EXPECT_EQ(StoredLog().size(), 1u) << "each write started a fresh log after the unreadable one";
  EXPECT_TRUE(log_.Contains("Request log: the unreadable text is kept under \"log_unreadable_3\""));
}

// A stored text too large for the store to read reads as none: the log (or the refusal list) written next must not
// write over it. It moves aside whole, past what is already kept there, with one line.
TEST_F(Proxy, AStoredLogTooLargeToReadIsKeptAsideWholeBeforeANewOneIsWritten) {
  const fs::path dir = dir_.path() / "store";
  { engine::SqlitePreferenceStore store(dir); }
  // Works on the database file directly, since the store itself will not read texts of this size.
  // It returns the first column of the first row; an INSERT yields no row, so it returns an empty
  // text there.
  const auto sql = [&](const std::string& statement) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "prefs.db").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  };
  // Texts of "0"s, a little over the store's limit; "log_unreadable" and a large "log_unreadable_2" are taken.
  const std::string large = "hex(zeroblob(" + std::to_string(engine::PreferenceStore::kMaxValueBytes / 2 + 1) + "))";
  sql("INSERT INTO prefs VALUES ('log', 'string', " + large +
      "), ('log_unreadable', 'string', 'older'), "
      "('log_unreadable_2', 'string', " +
      large + "), ('log_refused', 'string', " + large + ")");
  // Reports the length and the first three characters, enough to recognise a text without reading
  // it whole.
  const auto sizeOf = [&](const char* key) {
    return sql(std::string("SELECT length(value) || ':' || substr(value, 1, 3) FROM prefs WHERE key = '") + key + "'");
  };
  const std::string kept = std::to_string(engine::PreferenceStore::kMaxValueBytes + 2) + ":000";
  // The large texts are in place before this store opens the file, so it meets them as an earlier
  // run would have left them.
  engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir));
  const ProxyLog use{RequestType::POST, "v1/use-item", Items(true, false).dump()};
  log_.lines.clear();
  ASSERT_TRUE(proxy_->WriteLog(use));
  EXPECT_EQ(StoredLog(), std::vector<ProxyLog>{use});
  EXPECT_EQ(sizeOf("log_unreadable_3"), kept) << "the large log, whole";
  EXPECT_EQ(sizeOf("log_unreadable_2"), kept) << "what was kept before stays";
  EXPECT_EQ(Prefs().GetString("log_unreadable"), "older");
  int lines = 0;
  // rfind with position 0 tests whether the line starts with the prefix.
  for (const auto& l : log_.lines) lines += l.text.rfind("Request log: ", 0) == 0;
  EXPECT_EQ(lines, 1) << ::testing::PrintToString(log_.Texts());
  EXPECT_TRUE(log_.Contains("Request log: the unreadable text is kept under \"log_unreadable_3\""));

  // The refusal list too: the server's refusal of the entry starts a fresh one after it.
  server_.Answer("POST", "/v1/use-item", {409, R"({"error":"no_item"})"});
  Flush();
  // The old refusal list moves to the next key, which leaves "log_refused" free for a new list of
  // one.
  EXPECT_EQ(sizeOf("log_refused_2"), kept);
  const auto refused = nlohmann::json::parse(Prefs().GetString("log_refused"));
  ASSERT_EQ(refused["list"].size(), 1u);
  EXPECT_EQ(refused["list"][0]["status"], 409);
  // Lets go of the store in use before the same directory is opened again; what is read next comes
  // from the file.
  engine::Platform::Reset();
  engine::SqlitePreferenceStore reopened(dir);
  EXPECT_EQ(reopened.GetString("log"), "");
  EXPECT_TRUE(reopened.HoldsUnreadable("log_unreadable_3"));
}

// A store that cannot write: the request is refused, nothing is spent or logged, and one line says so.
TEST_F(Proxy, AStoreThatCannotWriteRefusesTheRequestAndSpendsNothing) {
  // Enough hearts and items, and a due time in the past, so that each request would be granted if
  // the store could write.
  const std::string stored = R"({"heart":3,"heart_filled_at":"2024-05-01T11:00:00","shield":1,"booster":1})";
  struct Case {
    const char* name;
    std::function<void(Callback<UserState>)> run;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"use-heart",
       [&](auto cb) { proxy_->MediatePostRequest<UserState>("v1/use-heart", UseAt("2024-05-01T12:00:00"), cb); },
       "PlayerPrefsProxy :: POST v1/use-heart could not be kept (the store refuses writes); refused, nothing spent"},
      {"acquire-heart", [&](auto cb) { proxy_->MediateGetRequest<UserState>("v1/acquire-heart", cb); },
       "PlayerPrefsProxy :: GET v1/acquire-heart could not be kept (the store refuses writes); refused, nothing spent"},
      {"use-item",
       [&](auto cb) {
         // Adapts the Unit answer to the common callback and passes no state on, which is why the
         // comparison below first asks whether there is one.
         proxy_->MediatePostRequest<Unit>("v1/use-item", Items(true, true),
                                          [cb](bool s, std::shared_ptr<Unit>) { cb(s, nullptr); });
       },
       "PlayerPrefsProxy :: POST v1/use-item could not be kept (the store refuses writes); refused, nothing spent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing is allowed while the case is prepared and then switched off, so the starting state
    // is really in the store.
    fakes_.prefs->FailCommits(false);
    Prefs().DeleteAll();
    Prefs().SetString("user_state", stored);
    fakes_.prefs->FailCommits(true);
    log_.Clear();
    int calls = 0;
    bool success = true;
    std::shared_ptr<UserState> answer;
    c.run([&](bool s, std::shared_ptr<UserState> r) {
      ++calls;
      success = s;
      answer = r;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(success);
    if (answer) {
      // Had the heart been taken before the write failed, the answer would show 2 hearts instead
      // of 3.
      EXPECT_EQ(ToJson(*answer), ToJson(*ParseRecord<UserState>(stored))) << "the answer is the state before";
    }
    EXPECT_EQ(Prefs().GetString("user_state"), stored);
    EXPECT_FALSE(Prefs().HasKey("log"));
    int lines = 0;
    for (const auto& l : log_.lines) lines += l.text.find("could not be kept") != std::string::npos ? 1 : 0;
    // One line in all, not one for each of the writes a request needs.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log_.Contains(c.line));
  }
  // Writing is allowed again for whatever the tear-down does with the store.
  fakes_.prefs->FailCommits(false);
}

TEST_F(Proxy, AnsweredEntriesAreFoldedOutOfTheStoredLogAndLogSentIsReadWithCare) {
  const ProxyLog a{RequestType::GET, "v1/acquire-heart", ""};
  const ProxyLog b{RequestType::POST, "v1/use-heart", UseAt("2024-05-01T12:00:00").dump()};
  // Used here without a proxy, to look at the steps that an upload goes through for each answer.
  RequestLog requests;
  std::string why;
  ASSERT_TRUE(requests.Append(a, {}, &why)) << why;
  ASSERT_TRUE(requests.Append(b, {}, &why)) << why;
  // b is second in the list. Marking is a count from the front, so answering b first would mark a
  // instead.
  EXPECT_FALSE(requests.Answered(b, &why)) << "only the oldest pending entry can be answered";
  ASSERT_TRUE(requests.Answered(a, &why)) << why;
  // The count says how many entries at the front of the stored list have been answered.
  EXPECT_EQ(Prefs().GetInt("log_sent"), 1);
  EXPECT_EQ(requests.Pending(), (std::vector<ProxyLog>{b}));
  EXPECT_EQ(ParseProxyLogList(Prefs().GetString("log")).size(), 2u) << "marking an answer rewrites nothing";
  // Cuts the answered entries off the stored list and removes the count. Both have to change
  // together: a count of 1 on the shortened list would hide b.
  ASSERT_TRUE(requests.Compact(&why));
  EXPECT_EQ(ParseProxyLogList(Prefs().GetString("log")), (std::vector<ProxyLog>{b}));
  EXPECT_FALSE(Prefs().HasKey("log_sent"));

  // A count that cannot be right makes every entry count as unsent: sent twice rather than lost.
  for (int bad : {-1, 2, 99}) {
    Prefs().SetInt("log_sent", bad);
    EXPECT_EQ(requests.Pending(), (std::vector<ProxyLog>{b})) << bad;
  }
  // A text where a number belongs is treated in the same way.
  Prefs().SetString("log_sent", "one");
  EXPECT_EQ(requests.Pending(), (std::vector<ProxyLog>{b}));
}

// What the server says the account is: no integer id is no account; a field it sends wrong keeps the device's value.
TEST_F(Proxy, AnAccountAnswerIsTakenOnlyWhereItCanBe) {
  struct Case {
    const char* name;
    std::string answer;
    bool success;
    // Looked at for accepted answers only, so the refused cases leave it null.
    std::function<void(const User&)> expect;
  };
  // The device's values differ from the defaults (4 hearts, 70 pearls, 2 shields), which makes a
  // kept value distinguishable from a reset one.
  auto device = [] {
    auto u = Account(4, "2024-05-01T12:10:00", "2024-05-01T13:00:00");
    u->user_state->pearl = 70;
    u->user_state->shield = 2;
    u->user_tier->rating = 0;
    return u;
  };
  // A wrong value and an absent one are treated differently. A heart sent as a text, a negative
  // count or 1e10, too large for a 32-bit integer, keeps the device's value; a key that is absent
  // resets the field to its default, so pearls go from 70 to 0. An id has to be an integer equal
  // to 11: 9223372036854775808 is one more than a signed 64-bit integer can hold, and 12 is
  // another account.
  const std::vector<Case> cases = {
      {"any object", R"({"unexpected": 1})", false, nullptr},
      {"id as a text", R"({"id": "11", "username": "mina"})", false, nullptr},
      {"id with a fraction", R"({"id": 11.5})", false, nullptr},
      {"id too large", R"({"id": 9223372036854775808})", false, nullptr},
      {"a list", R"([{"id": 11}])", false, nullptr},
      {"nested without end", std::string(100000, '[') + std::string(100000, ']'), false, nullptr},
      {"a heart as a text", R"({"id": 11, "username": "mina", "user_state": {"heart": "5", "pearl": 90}})", true,
       [](const User& u) {
         EXPECT_EQ(u.user_state->heart, 4) << "the device's value, not 0";
         EXPECT_EQ(u.user_state->pearl, 90);
       }},
      {"numbers out of range and of the wrong kind",
       R"({"id": 11, "user_state": {"heart": 1e10, "shield": true, "pearl": -3000000000, "booster": 1}})", true,
       [](const User& u) {
         EXPECT_EQ(u.user_state->heart, 4);
         EXPECT_EQ(u.user_state->shield, 2);
         EXPECT_EQ(u.user_state->pearl, 70);
         EXPECT_EQ(u.user_state->booster, 1);
       }},
      {"a state that is no object", R"({"id": 11, "username": "mina", "user_state": "gone", "user_tier": [45]})", true,
       [](const User& u) {
         EXPECT_EQ(u.user_state->heart, 4);
         EXPECT_EQ(u.user_state->pearl, 70);
         EXPECT_EQ(u.user_tier->tier, 20);
       }},
      {"a name that is no text", R"({"id": 11, "username": 5, "user_state": {"heart": 3}})", true,
       [](const User& u) {
         EXPECT_EQ(u.username, "mina");
         EXPECT_EQ(u.user_state->heart, 3);
       }},
      {"another account", R"({"id": 12, "username": "someone", "user_state": {"heart": 5}})", false, nullptr},
      {"negative counts", R"({"id": 11, "user_state": {"heart": -5, "pearl": -100, "shield": 1}})", true,
       [](const User& u) {
         EXPECT_EQ(u.user_state->heart, 4);
         EXPECT_EQ(u.user_state->pearl, 70);
         EXPECT_EQ(u.user_state->shield, 1);
       }},
      {"missing keys are the defaults, a null time is none",
       R"({"id": 11, "user_state": {"heart": 2, "heart_free_until": null}})", true,
       [](const User& u) {
         EXPECT_EQ(u.id, 11);
         EXPECT_EQ(u.username, "");
         EXPECT_EQ(u.user_state->heart, 2);
         EXPECT_EQ(u.user_state->pearl, 0);
         EXPECT_EQ(u.user_state->heart_free_until, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the device account back, since an accepted answer in the case before has changed the
    // model.
    model_->SetUser(device());
    const std::string storedBefore = Prefs().GetString("user_state");
    server_.Answer("GET", "/v1/me", {200, c.answer});
    std::optional<bool> success;
    proxy_->FetchUserData([&](bool s, std::shared_ptr<User>) { success = s; });
    // The answer comes from the server, so frames have to run before the callback is heard.
    ASSERT_TRUE(Pump([&] { return success.has_value(); }));
    EXPECT_EQ(*success, c.success);
    const auto inModel = model_->user->Value();
    ASSERT_NE(inModel, nullptr);
    if (!c.success) {
      EXPECT_EQ(model_->heart->Value(), 4) << "the model is left as it was";
      EXPECT_EQ(inModel->id, 11);
      EXPECT_EQ(Prefs().GetString("user_state"), storedBefore) << "and so is the device copy";
    } else {
      c.expect(*inModel);
      // After an accepted answer the stored copy equals the merged state in the model, not the raw
      // answer.
      EXPECT_EQ(Prefs().GetString("user_state"), ToJson(*inModel->user_state));
    }
  }
}

// A second handler class for a path that already has one.
class RivalUseHeart : public IProxyPostRequest<UserState> {
 public:
  // Does nothing and does not call back: the tests need it to be registered, not to answer.
  bool HandleRequest(const Form&, Callback<UserState>) override { return false; }
};

TEST_F(Proxy, TwoHandlersForOnePathAndMethodAreAnErrorWhenTheProxyIsBuilt) {
  // One GET and two POST handlers are known, kept in separate dictionaries by method.
  EXPECT_EQ(proxy_->proxyGetRequestDictionary().size(), 1u);
  EXPECT_EQ(proxy_->proxyGetRequestDictionary().count("v1/acquire-heart"), 1u);
  EXPECT_EQ(proxy_->proxyPostRequestDictionary().size(), 2u);
  EXPECT_EQ(proxy_->proxyPostRequestDictionary().at("v1/use-heart").className, "UseHeart");
  {
    // The same path for the other method is no clash.
    ProxyRequestRegistration<RivalUseHeart> other(ProxyGetRequestAttribute{"v1/use-heart"}, "RivalUseHeart");
    EXPECT_NO_THROW(PlayerPrefsProxy p(model_));
  }
  {
    ProxyRequestRegistration<RivalUseHeart> rival(ProxyPostRequestAttribute{"v1/use-heart"}, "RivalUseHeart");
    // The clash is found while the proxy is built, before any request could reach the wrong
    // handler, and the error line names both classes and the path.
    EXPECT_THROW(PlayerPrefsProxy p(model_), std::logic_error);
    bool logged = false;
    for (const auto& l : log_.lines)
      logged |= l.level == engine::LogLevel::Error &&
                l.text == "PlayerPrefsProxy :: UseHeart and RivalUseHeart both answer POST v1/use-heart";
    EXPECT_TRUE(logged);
  }
  EXPECT_NO_THROW(PlayerPrefsProxy p(model_)) << "the rival went with its registration";
}

// Asks use-item, whose handler answers with Unit, for a UserState. The request must be refused
// with an error before the handler runs: the shield stays at 1, and the request does not go to the
// server instead.
TEST_F(Proxy, AHandlerOfAnotherAnswerTypeIsRefusedAsAConfigurationError) {
  Prefs().SetString("user_state", R"({"heart":2,"shield":1,"booster":1})");
  int calls = 0;
  proxy_->MediatePostRequest<UserState>("v1/use-item", Items(true, false), [&](bool s, auto r) {
    ++calls;
    EXPECT_FALSE(s);
    EXPECT_EQ(r, nullptr);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->shield, 1);
  bool error = false;
  for (const auto& l : log_.lines) error |= l.level == engine::LogLevel::Error;
  EXPECT_TRUE(error);
  // Gives a request sent by mistake two frames to reach the server.
  engine_->RunFrames(2);
  EXPECT_EQ(server_.Count(), 0u);
}

TEST_F(Proxy, AnswersArrivingAfterTheProxyIsGoneAreDropped) {
  server_.Hold("GET", "/v1/top-100");
  int calls = 0;
  // No local handler exists for this path, so the request goes to the server, where the answer is
  // held.
  proxy_->MediateGetRequest<Leaderboard>("v1/top-100", [&](bool, auto) { ++calls; });
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  // The subscriptions go before the proxy they belong to, as in TearDown.
  bag_.Dispose();
  proxy_.reset();
  EXPECT_EQ(WebPollingLease::ActiveLeases(), 0) << "the web is no longer polled for it";
  // Released after the proxy is gone, so the answer arrives for a receiver that no longer exists.
  server_.Release();
  // The proxy's lease is over, so the test polls the web itself, for at most 5 seconds in case the
  // answer does not come.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine::Platform::Web().InFlight() > 0 && std::chrono::steady_clock::now() < end) {
    engine::Platform::Web().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine::Platform::Web().InFlight(), 0);
  // The request did finish, so a count of 0 means that its answer was dropped and not that it is
  // still under way.
  EXPECT_EQ(calls, 0);
}

}  // namespace
