/*
 * Drives a PlayerPrefsProxy against a test server and the device's preference store.
 * Acquire-heart, use-heart and use-item are answered at once from the stored "user_state", and
 * accepted ones are appended to the stored "log". FlushLog later pings the server, takes that log
 * out of the store, uploads its entries in order and fetches the account. Tests prepare state
 * either through the model, whose changes the proxy copies to the store, or by writing the store
 * directly. Accounts, handler rules, uploads, unreadable stored texts, handler registration and
 * the proxy's end are covered in turn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ServerTestSupport.h"
#include "game/server/managers/PlayerPrefsProxy.h"

using namespace YorlaAPI;

namespace {

engine::PreferenceStore& Prefs() { return engine::Platform::Prefs(); }

// Reads the log from the store instead of asking the proxy, so tests see what would survive a
// restart.
std::vector<ProxyLog> StoredLog() { return ParseProxyLogList(Prefs().GetString("log")); }

// Each call builds new objects, so a test can change one account without touching another.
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

// The text is not checked here, which lets a test pass an unreadable time such as "noon".
Form UseAt(const std::string& text) {
  Form f;
  f["use_at"] = text;
  return f;
}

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
    // The proxy is built on the base fixture's model, so the base set-up has to come first.
    proxy_.emplace(model_);
    proxy_->OnGetResponse().Subscribe([this] { ++answerEvents_; }).AddTo(bag_);
  }
  void TearDown() override {
    // Undoes the set-up in reverse: the subscription ends before the proxy goes, and the proxy
    // goes before the base fixture. A test may already have done the first two steps itself, so
    // both must bear being repeated.
    bag_.Dispose();
    proxy_.reset();
    ServerClientTest::TearDown();
  }

  /// Flushes the stored log and runs frames until the flush is over.
  FlushOutcome Flush() {
    std::optional<FlushOutcome> outcome;
    proxy_->FlushLog([&](const FlushOutcome& o) { outcome = o; });
    // The outcome arrives through a callback some frames later, so frames are run until it is
    // there.
    EXPECT_TRUE(Pump([&] { return outcome.has_value(); }));
    EXPECT_TRUE(Settle());
    // If the flush never ended, the expectation above has already failed and a default outcome is
    // returned instead of reading an empty optional.
    return outcome.value_or(FlushOutcome{});
  }

  // Optional, so that it can be built during set-up and destroyed in the middle of a test.
  std::optional<PlayerPrefsProxy> proxy_;
  engine::rx::CompositeDisposable bag_;
  // Counts OnGetResponse signals; requests answered on the device must leave it at 0.
  int answerEvents_ = 0;
};

TEST_F(Proxy, MirrorsTheAccountItsStateAndItsTierToTheDevice) {
  auto u = Account(3);
  // One call on the model must fill three keys: the whole account, its state and its tier.
  model_->SetUser(u);
  EXPECT_EQ(Prefs().GetString("user"), ToJson(*u));
  EXPECT_EQ(Prefs().GetString("user_state"), ToJson(*u->user_state));
  EXPECT_EQ(Prefs().GetString("user_tier"), ToJson(*u->user_tier));

  // A copy, so the account given to the model earlier is not changed behind its back.
  auto s = std::make_shared<UserState>(*u->user_state);
  s->heart = 1;
  s->pearl = 70;
  model_->SetUserState(s);
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->pearl, 70);
  // Setting only the state must also show in the account read back: heart is 1 here, not the 3
  // that came with SetUser.
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->user_state->heart, 1);

  auto t = std::make_shared<UserTier>();
  t->tier = 45;
  t->rating = 640;
  model_->SetUserTier(t);
  EXPECT_EQ(Prefs().GetString("user_tier"), ToJson(*t));
  EXPECT_EQ(PlayerPrefsProxy::GetUser()->user_tier->rating, 640);

  // A proxy made when the model already holds an account writes it at once.
  Prefs().DeleteAll();
  PlayerPrefsProxy late(model_);
  EXPECT_EQ(Prefs().GetString("user_state"), ToJson(*s));
}

// The three requests answered on the device: their rules, what they store, and whether they are logged.
TEST_F(Proxy, LocalHandlersApplyTheServerRulesToTheDeviceCopy) {
  enum class Op { Acquire, UseHeart, UseItem };
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // "user_state" JSON; nothing: no state stored
    std::string now;
    Op op;
    Form form;
    bool success;
    int heart = -1;  // expected stored values after (-1: not checked)
    // Empty means the due time is not compared field by field. Refused rows are still covered,
    // because their whole stored text must stay the same.
    std::string filledAt{};
    int shield = -1;
    int booster = -1;
  };
  // Builds the stored text through ToJson, so fields not named here carry the defaults of
  // UserState.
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
  // Rows differ by a second or so around each limit, so that a changed comparison, such as
  // less-than for less-or-equal, fails by name.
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
      {"use with an unreadable free period", state(2, "x", "tomorrow"), noon, Op::UseHeart, UseAt(noon), false, 2},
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
    // Clears the log together with the state, so an accepted row must leave exactly one entry.
    Prefs().DeleteAll();
    if (c.stored) Prefs().SetString("user_state", *c.stored);
    // Acquire-heart compares the due time with this clock; use-heart gets its time from the form.
    SetKoreaTime(c.now);
    int calls = 0;
    // Starts as the opposite of the expected result, so a callback that never runs cannot pass.
    bool success = !c.success;
    std::shared_ptr<UserState> answered;
    auto onState = [&](bool s, std::shared_ptr<UserState> r) {
      ++calls;
      success = s;
      answered = r;
    };
    switch (c.op) {
      // Granted below 5 hearts from 5 s before the due time on: 12:00:05 passes at noon, 12:00:06
      // does not. The next due time is 900 s after the old one, not after now. At noon a due time
      // of 09:00:00 therefore becomes 09:15:00, and the time already waited is not lost.
      case Op::Acquire:
        proxy_->MediateGetRequest<UserState>("v1/acquire-heart", onState);
        break;
      // Going from 5 to 4 starts the refill timer at the use time, so noon gives 12:15:00. Below 5
      // the timer is already running and its due time stays. A free period costs no heart up to
      // and including its last second, and works even with 0 hearts; one that ended at 11:59:59 no
      // longer helps at noon.
      case Op::UseHeart:
        proxy_->MediatePostRequest<UserState>("v1/use-heart", c.form, onState);
        break;
      // All or nothing: asking for both with 0 shields and 2 boosters is refused and the boosters
      // stay at 2. The form must hold real booleans, so "yes" is refused.
      case Op::UseItem:
        proxy_->MediatePostRequest<Unit>("v1/use-item", c.form, [&](bool s, std::shared_ptr<Unit> r) {
          ++calls;
          success = s;
          // A Unit answer is not null even when the request is refused, unlike a state answer with
          // nothing stored.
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
        // Compares the raw text, so even an unreadable due time such as "soon" has to stay as it
        // was.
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
      // Use-item answers with a Unit, which carries no state to compare.
      if (c.op != Op::UseItem) {
        ASSERT_NE(answered, nullptr);
        EXPECT_EQ(ToJson(*answered), ToJson(*after)) << "the answer is the stored state";
      }
    }
    const auto logged = StoredLog();
    if (c.success) {
      ASSERT_EQ(logged.size(), 1u);
      const bool get = c.op == Op::Acquire;
      EXPECT_EQ(logged[0].requestType, get ? RequestType::GET : RequestType::POST);
      EXPECT_EQ(logged[0].url, c.op == Op::Acquire    ? "v1/acquire-heart"
                               : c.op == Op::UseHeart ? "v1/use-heart"
                                                      : "v1/use-item");
      // A GET entry has no form and stores an empty text. A POST entry keeps its form as JSON
      // text, to be sent at the next flush.
      EXPECT_EQ(logged[0].formAsJson, get ? "" : c.form.dump());
    } else {
      EXPECT_TRUE(logged.empty()) << "a refused request is not logged";
    }
  }
  EXPECT_TRUE(log_.Contains("AcquireHeart!!"));
  // Gives a request that was wrongly sent on a few frames to leave before the server is asked.
  engine_->RunFrames(3);
  EXPECT_EQ(server_.Count(), 0u) << "nothing answered locally reaches the server";
  EXPECT_EQ(answerEvents_, 0);
}

TEST_F(Proxy, TheLogIsStoredAsAListAndReadBackAsWritten) {
  const std::vector<ProxyLog> entries = {{RequestType::POST, "v1/use-heart", R"({"use_at":"2024-05-01T12:00:00"})"},
                                         {RequestType::GET, "v1/acquire-heart", ""},
                                         {RequestType::POST, "v1/use-item", R"({"shield":true,"booster":false})"}};
  for (const auto& e : entries) proxy_->WriteLog(e);
  // The comparison covers the order too, which the upload later follows.
  EXPECT_EQ(StoredLog(), entries);
  // Pins the stored format to the letter: GET is 0, POST is 1, and the form is JSON escaped inside
  // a string. Changing any of it would alter how logs already on a device are read.
  EXPECT_EQ(Prefs().GetString("log"),
            R"({"list":[{"requestType":1,"url":"v1/use-heart","formAsJson":"{\"use_at\":\"2024-05-01T12:00:00\"}"},)"
            R"({"requestType":0,"url":"v1/acquire-heart","formAsJson":""},)"
            R"({"requestType":1,"url":"v1/use-item","formAsJson":"{\"shield\":true,\"booster\":false}"}]})");
  EXPECT_TRUE(log_.Contains(Prefs().GetString("log")));
}

TEST_F(Proxy, UploadStopsAtTheFirstFailureEmptiesTheStoreAndFetchesTheAccount) {
  model_->SetUser(Account(3, "2024-05-01T12:00:00"));
  proxy_->WriteLog({RequestType::POST, "v1/use-item", Items(true, false).dump()});
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T12:01:00").dump()});
  // The second of three entries fails. Use-item has gone up, use-heart is never sent, and the
  // account is fetched all the same.
  server_.Answer("GET", "/v1/acquire-heart", {500, "{}"});
  server_.Answer("GET", "/v1/me", {200, R"({"id":11,"username":"mina","user_state":{"heart":9}})"});
  const FlushOutcome o = Flush();
  EXPECT_EQ(server_.Lines(),
            (std::vector<std::string>{"GET /ping", "POST /v1/use-item", "GET /v1/acquire-heart", "GET /v1/me"}));
  // Booleans are sent as the form texts True and False, not in JSON's lower case.
  EXPECT_EQ(server_.Requests()[1].form, (engine::FormFields{{"shield", "True"}, {"booster", "False"}}));
  // The failed entry and the one after it are dropped rather than kept for another try; the
  // fetched account then decides the state.
  EXPECT_EQ(Prefs().GetString("log"), "");
  // The server's 9 replaces the local 3 in the model and, through the model, in the store.
  EXPECT_EQ(model_->heart->Value(), 9);
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->heart, 9);
  EXPECT_TRUE(o.reachedServer);
  EXPECT_EQ(o.total, 3);
  // Only use-item counts as uploaded; total still counts the 3 entries taken from the log.
  EXPECT_EQ(o.uploaded, 1);
}

TEST_F(Proxy, UploadSendsOneEntryAtATimeAndNewRequestsWaitForTheNextFlush) {
  model_->SetUser(Account(3, "2024-05-01T11:00:00"));
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T11:58:00").dump()});
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  proxy_->WriteLog({RequestType::POST, "v1/use-heart", UseAt("2024-05-01T11:59:00").dump()});
  // The server keeps back its answer to this path, which freezes the upload at its first entry.
  server_.Hold("POST", "/v1/use-heart");
  std::optional<FlushOutcome> outcome;
  proxy_->FlushLog([&](const FlushOutcome& o) { outcome = o; });
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  // Enough frames for a second request to show up if entries were sent side by side; the count of
  // 2 is the ping and the first entry.
  engine_->RunFrames(20);
  EXPECT_EQ(server_.Count(), 2u) << "the next entry waits for the answer of the one before";
  EXPECT_EQ(Prefs().GetString("log"), "") << "taken out of the store when the upload began";

  // A request answered on the device meanwhile goes into the emptied log.
  bool accepted = false;
  proxy_->MediateGetRequest<UserState>("v1/acquire-heart", [&](bool s, auto) { accepted = s; });
  ASSERT_TRUE(accepted);

  server_.Release();
  ASSERT_TRUE(Pump([&] { return outcome.has_value(); }));
  // Acquire-heart appears once: that is the logged one, not the one accepted while the upload was
  // running.
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping", "POST /v1/use-heart", "GET /v1/acquire-heart",
                                                       "POST /v1/use-heart", "GET /v1/me"}));
  // Index 0 is the ping, so the two use-heart uploads are 1 and 3; their different use times prove
  // that the order was kept.
  EXPECT_EQ(server_.Requests()[1].form, (engine::FormFields{{"use_at", "2024-05-01T11:58:00"}}));
  EXPECT_EQ(server_.Requests()[3].form, (engine::FormFields{{"use_at", "2024-05-01T11:59:00"}}));
  EXPECT_EQ(outcome->uploaded, 3);
  const auto left = StoredLog();
  // Because the log is taken out before the upload starts, finishing the upload does not wipe an
  // entry added meanwhile.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].url, "v1/acquire-heart");
}

TEST_F(Proxy, AFlushThatCannotReachTheServerKeepsTheLog) {
  proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
  const std::string stored = Prefs().GetString("log");
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // The case with nothing listening comes last, since it points the host away from the test server
  // for the rest of the test.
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
    // The server counts over the whole test, so each case compares with its own starting value.
    const size_t before = server_.Count();
    const FlushOutcome o = Flush();
    EXPECT_FALSE(o.reachedServer);
    EXPECT_TRUE(log_.Contains("Cannot connect to the server! Pass"));
    EXPECT_EQ(Prefs().GetString("log"), stored);
    // At most one more: the 503 case reaches the server with its ping, the closed port does not
    // reach it at all.
    EXPECT_LE(server_.Count(), before + 1) << "only the ping";
  }
}

TEST_F(Proxy, AFlushOfAnEmptyLogSendsOnlyThePing) {
  const FlushOutcome o = Flush();
  // The ping goes out even with nothing to upload, but the account is not fetched.
  EXPECT_EQ(server_.Lines(), (std::vector<std::string>{"GET /ping"}));
  EXPECT_TRUE(o.reachedServer);
  EXPECT_EQ(o.total, 0);
}

TEST_F(Proxy, HostileStoredStateIsRefusedWithoutChangingIt) {
  // Covers text that is no JSON, valid JSON that is no object, a number too large for a double,
  // nesting 20000 deep, and a byte that is not valid UTF-8.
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
    SCOPED_TRACE(text.substr(0, 60));
    Prefs().DeleteAll();
    Prefs().SetString("user_state", text);
    int answers = 0;
    bool anySuccess = false;
    // Shared by the three requests below: it counts their answers and remembers whether one of
    // them succeeded.
    auto onState = [&](bool s, auto) {
      ++answers;
      anySuccess |= s;
    };
    proxy_->MediateGetRequest<UserState>("v1/acquire-heart", onState);
    proxy_->MediatePostRequest<UserState>("v1/use-heart", UseAt("2024-05-01T12:00:00"), onState);
    proxy_->MediatePostRequest<Unit>("v1/use-item", Items(true, true), onState);
    EXPECT_EQ(answers, 3);
    EXPECT_FALSE(anySuccess);
    EXPECT_EQ(Prefs().GetString("user_state"), text);
    EXPECT_EQ(Prefs().GetString("log"), "");
  }
  // A readable state with one bad field: that field reads as its default, with a Warning naming it.
  log_.Clear();
  Prefs().SetString("user_state", R"({"heart":"five","heart_filled_at":"2024-05-01T11:00:00"})");
  bool granted = false;
  proxy_->MediateGetRequest<UserState>("v1/acquire-heart", [&](bool s, auto) { granted = s; });
  EXPECT_TRUE(granted);
  // "five" reads as 0 and the granted heart makes 1. The due time beside it is still used, so one
  // bad field does not cost the whole state.
  EXPECT_EQ(PlayerPrefsProxy::GetUserState()->heart, 1);
  bool warned = false;
  for (const auto& l : log_.lines)
    warned |= l.level == engine::LogLevel::Warning && l.text.find("\"heart\"") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(Proxy, HostileStoredLogIsKeptAsideAndItsUsableEntriesSurvive) {
  // Of the five entries only the last is usable. The others are a bare number, an unknown request
  // type, a POST whose form is not JSON, and an empty url.
  const std::string mixed =
      R"({"list":[3,{"requestType":7,"url":"v1/x"},{"requestType":1,"url":"v1/use-heart","formAsJson":"{bad"},)"
      R"({"requestType":0,"url":"","formAsJson":""},{"requestType":0,"url":"v1/acquire-heart","formAsJson":""}]})";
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
    proxy_->WriteLog({RequestType::GET, "v1/acquire-heart", ""});
    const auto list = StoredLog();
    EXPECT_EQ(list.size(), c.usable + 1);
    // The whole original text is kept, including entries that could be read.
    EXPECT_EQ(Prefs().GetString("log_unreadable"), c.stored) << "what could not be read is kept";

    // Puts the bad text back, because WriteLog has just replaced it with a readable list and the
    // flush should meet it first-hand.
    Prefs().SetString("log", c.stored);
    const size_t before = server_.Count();
    Flush();
    // For "garbage" that is 1 + 0 + 1 = 2 requests, for the mixed list 1 + 1 + 1 = 3. The account
    // is fetched even when no entry was usable, unlike after a flush of an empty log.
    EXPECT_EQ(server_.Count() - before, 1 + c.usable + 1) << "ping, the usable entries, the account";
    EXPECT_EQ(Prefs().GetString("log"), "");
  }
}

// A second handler class for a path that already has one.
class RivalUseHeart : public IProxyPostRequest<UserState> {
 public:
  // Only the registration of this class matters to the tests, so it neither acts nor calls back.
  bool HandleRequest(const Form&, Callback<UserState>) override { return false; }
};

TEST_F(Proxy, TwoHandlersForOnePathAndMethodAreAnErrorWhenTheProxyIsBuilt) {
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
    // The registration lasts as long as this object, so the clash ends with the block and the last
    // line of the test can build a proxy again.
    ProxyRequestRegistration<RivalUseHeart> rival(ProxyPostRequestAttribute{"v1/use-heart"}, "RivalUseHeart");
    // The clash shows while the proxy is being built, not at the first request, and the log names
    // both classes.
    EXPECT_THROW(PlayerPrefsProxy p(model_), std::logic_error);
    bool logged = false;
    for (const auto& l : log_.lines)
      logged |= l.level == engine::LogLevel::Error &&
                l.text == "PlayerPrefsProxy :: UseHeart and RivalUseHeart both answer POST v1/use-heart";
    EXPECT_TRUE(logged);
  }
  EXPECT_NO_THROW(PlayerPrefsProxy p(model_)) << "the rival went with its registration";
}

TEST_F(Proxy, AHandlerOfAnotherAnswerTypeIsRefusedAsAConfigurationError) {
  Prefs().SetString("user_state", R"({"heart":2,"shield":1,"booster":1})");
  int calls = 0;
  // The handler for this path answers with a Unit, but the caller asks for a UserState. The
  // request is refused with a null answer and no shield is spent.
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
  engine_->RunFrames(2);
  // A mismatch is not passed on to the server as if the path had no handler.
  EXPECT_EQ(server_.Count(), 0u);
}

TEST_F(Proxy, AnswersArrivingAfterTheProxyIsGoneAreDropped) {
  server_.Hold("GET", "/v1/top-100");
  int calls = 0;
  // No handler on the device answers this path, so the request goes to the server and stays open
  // there.
  proxy_->MediateGetRequest<Leaderboard>("v1/top-100", [&](bool, auto) { ++calls; });
  ASSERT_TRUE(Pump([&] { return server_.Waiting() == 1; }));
  bag_.Dispose();
  proxy_.reset();
  EXPECT_EQ(WebPollingLease::ActiveLeases(), 0) << "the web is no longer polled for it";
  server_.Release();
  // With the proxy gone nothing polls the web any more, so the test does it until the released
  // answer has come in, for at most 5 s.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine::Platform::Web().InFlight() > 0 && std::chrono::steady_clock::now() < end) {
    engine::Platform::Web().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine::Platform::Web().InFlight(), 0);
  // The request has ended, yet the callback of the destroyed proxy's caller must not run.
  EXPECT_EQ(calls, 0);
}

}  // namespace
