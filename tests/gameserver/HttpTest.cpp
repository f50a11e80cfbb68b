// The HTTP front: every path with its method, the session cookie, JSON errors, limits and the access log, over
// loopback against an in-process server on each store.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "StoreFixture.h"
#include "game/rules/Records.h"
#include "gameserver/GameServer.h"

using namespace gameserver;
using gameserver_test::At;
using nlohmann::json;

namespace {

// Sends real HTTP requests to a GameServer living in the test process and checks status, headers,
// JSON bodies and the access log. SetUp starts no server: each test calls Serve with the options
// it needs, then SignIn, which keeps the session cookie that Get and Post send along. The client
// and the port belong to the latest Serve, and the cookie to the latest SignIn, so calling either
// again switches all later requests. Time comes from a manual clock that no test here moves. The
// access log is read only after the server has stopped.
class Http : public gameserver_test::BackendTest {
 protected:
  void SetUp() override { YORLA_NEEDS_STORE(); }

  /// Starts the server on the fixture's store with these options changed.
  void Serve(const std::function<void(ServerOptions&)>& change = nullptr) {
    ServerOptions o;
    // Port 0 lets the system choose a free one; Start returns the port to connect to.
    o.port = 0;
    o.db = store_->url;
    o.accessLog = (store_->dir.path() / "access.log").string();
    o.threads = 8;
    o.dbConnections = 4;
    // Applied last, so a test can override any of the settings above.
    if (change) change(o);
    // The fixture's own handle goes before the server opens the same store. On a second Serve it
    // is already empty.
    db_.reset();
    // The new server is built before the assignment destroys the old one, so a test that serves
    // twice must call Stop in between.
    server_ = std::make_unique<GameServer>(o, clock_);
    port_ = server_->Start();
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  void TearDown() override {
    // server_ is null if Serve never ran. A test may have stopped the server itself, so Stop must
    // bear a second call.
    if (server_) server_->Stop();
  }

  httplib::Headers WithSession() const { return {{"Cookie", "yorla_session=" + cookie_}}; }
  // Token and name go into the URL as they are, so the caller percent-encodes them. If the answer
  // sets no session cookie, cookie_ keeps its earlier value.
  httplib::Result SignIn(const std::string& token = "tok-1", const std::string& name = "Ann") {
    auto r = client_->Get(("/afauth/register-by-id-token/?id_token=" + token + "&default_name=" + name).c_str());
    const std::smatch m = Match(r->get_header_value("Set-Cookie"), "yorla_session=([0-9a-f]{32})");
    if (!m.empty()) cookie_ = m[1];
    return r;
  }
  // An smatch holds iterators into the searched text, and callers pass temporaries, so the text is
  // copied into a static string that outlives the call. The next call overwrites it, so use a
  // result before matching again.
  static std::smatch Match(const std::string& text, const char* pattern) {
    static std::string kept;
    kept = text;
    std::smatch m;
    std::regex_search(kept, m, std::regex(pattern));
    return m;
  }
  httplib::Result Get(const std::string& path) { return client_->Get(path.c_str(), WithSession()); }
  httplib::Result Post(const std::string& path, const std::string& form) {
    return client_->Post(path.c_str(), WithSession(), form, "application/x-www-form-urlencoded");
  }
  std::string AccessLogText() const {
    std::ifstream in(store_->dir.path() / "access.log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Declared before server_, so it is destroyed after the server that was given it.
  ManualClock clock_{At("2024-05-01T12:00:00")};
  std::unique_ptr<GameServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
  // The bare value without the cookie's name; a test may overwrite it to present another session.
  std::string cookie_;
};

TEST_P(Http, SignInSetsAnHttpOnlyExpiringSessionCookie) {
  Serve();
  // The name decodes to "Ann & Co". The check below expects "Ann Co": the ampersand is dropped and
  // the two spaces around it become one.
  auto r = SignIn("tok-1", "Ann%20%26%20Co");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  const std::string header = r->get_header_value("Set-Cookie");
  // regex_match must cover the whole header, so an added, missing or reordered attribute fails.
  // 2592000 seconds are 30 days.
  EXPECT_TRUE(std::regex_match(header, std::regex("yorla_session=[0-9a-f]{32}; Max-Age=2592000; Path=/; HttpOnly; "
                                                  "SameSite=Lax")))
      << header;
  const auto user = YorlaAPI::ParseRecord<YorlaAPI::User>(r->body);
  ASSERT_TRUE(user && user->user_state && user->user_tier);
  EXPECT_EQ(user->username, "Ann Co");
  EXPECT_EQ(Get("/v1/me")->status, 200);
  // The right length and alphabet but no session of the server's, so the 401 comes from the lookup
  // and not from the form of the cookie.
  cookie_ = std::string(32, 'a');
  EXPECT_EQ(Get("/v1/me")->status, 401);
}

TEST_P(Http, EveryPathAnswersItsMethodWithTheRecordTheGameReads) {
  Serve();
  ASSERT_EQ(SignIn()->status, 200);
  struct Case {
    std::string method, path, form;
    int status;
  };
  // The order matters, because all cases act on one account. The use-heart at 11:59 gives
  // tier-update a race that began a minute before the fixed clock, and the new name and tier are
  // read back from the leaderboard below.
  const std::vector<Case> cases = {
      {"GET", "/ping", "", 200},
      {"GET", "/v1/me", "", 200},
      {"POST", "/v1/use-heart", "use_at=2024-05-01T11%3A59%3A00", 200},
      {"POST", "/v1/use-item", "shield=False&booster=False", 200},
      {"GET", "/v1/acquire-heart", "", 409},  // not due yet
      {"GET", "/v1/heart-free-expired", "", 409},
      {"POST", "/v1/change-user-name", "name_to_change=Annie", 200},
      {"POST", "/v1/tier-update", "target_tier=9&target_rating=0&ranking=0&watched_ad=0", 200},
      {"GET", "/v1/top-100", "", 200},
      {"POST", "/v1/claim-tier-reward", "reward_type=stone", 200},
      {"POST", "/v1/refill-hearts-by-ad", "", 200},
      {"GET", "/v1/shop-items", "", 200},
      {"POST", "/v1/purchase-item", "id=1", 200},
      {"POST", "/v1/claim-tutorial-reward", "", 200},
  };
  for (const auto& c : cases) {
    auto r = c.method == "GET" ? Get(c.path) : Post(c.path, c.form);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.path << " " << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << c.path;
    // With exceptions off, bad JSON gives a discarded value, so the failure names its path instead
    // of ending the test.
    EXPECT_FALSE(json::parse(r->body, nullptr, false).is_discarded()) << c.path;
    // The wrong method is refused, and without a session every game path is.
    auto wrong = c.method == "GET" ? Post(c.path, "") : Get(c.path);
    // The refusal comes although the session is valid, and before anything is done, so these extra
    // requests do not disturb the sequence of cases.
    EXPECT_EQ(wrong->status, 405) << c.path;
    EXPECT_EQ(wrong->get_header_value("Allow"), c.method) << c.path;
    if (c.path != "/ping") {
      // Always a GET, and without a cookie. On a POST path the method is judged before the
      // session, hence 405 rather than 401.
      EXPECT_EQ(client_->Get(c.path.c_str())->status, c.method == "GET" ? 401 : 405) << c.path;
    }
  }
  const auto board = YorlaAPI::ParseRecord<YorlaAPI::Leaderboard>(Get("/v1/top-100")->body);
  ASSERT_TRUE(board && board->current_user && board->current_user->user);
  EXPECT_EQ(board->current_user->user->username, "Annie");
  EXPECT_EQ(board->current_user->rank, 1);
  EXPECT_EQ(board->current_user->tier, 9);
  const auto shop = YorlaAPI::ParseRecord<YorlaAPI::ShopItemList>(Get("/v1/shop-items")->body);
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->size(), 8u);
  const auto renamed =
      YorlaAPI::ParseRecord<YorlaAPI::ChangeUsername>(Post("/v1/change-user-name", "name_to_change=Anna")->body);
  ASSERT_TRUE(renamed);
  EXPECT_TRUE(renamed->changed);
  EXPECT_EQ(client_->Get("/nowhere")->status, 404);
  EXPECT_EQ(client_->Post("/afauth/register-by-id-token/", "", "application/x-www-form-urlencoded")->status, 405);
  EXPECT_EQ(client_->Get("/afauth/register-by-id-token/?default_name=x")->status, 400);
}

TEST_P(Http, BadInputGetsAClearJsonErrorWithA4xxStatus) {
  // Only the 300-byte form exceeds this; the longest of the others is 103 bytes, so each of those
  // gets past the size check to its own error.
  Serve([](ServerOptions& o) { o.maxBody = 256; });
  ASSERT_EQ(SignIn()->status, 200);
  struct Case {
    std::string form, contentType;
    int status;
    std::string error;
  };
  // Each case has one thing wrong. The request_id cases carry a valid use_at, so the id alone can
  // be what is refused: empty, 65 characters long, or holding a quote and a semicolon once
  // decoded.
  const std::vector<Case> cases = {
      {std::string(300, 'x'), "application/x-www-form-urlencoded", 413, "body_too_large"},
      {"{\"use_at\": 1}", "application/json", 415, "bad_content_type"},
      {"use_at=%zz", "application/x-www-form-urlencoded", 400, "bad_form"},
      {"use_at=1&use_at=2", "application/x-www-form-urlencoded", 400, "bad_form"},
      {"use_at=yesterday", "application/x-www-form-urlencoded", 400, "bad_form"},
      {"use_at=2024-05-01T12:00:00&request_id=", "application/x-www-form-urlencoded", 400, "bad_request_id"},
      {"use_at=2024-05-01T12:00:00&request_id=" + std::string(65, 'a'), "application/x-www-form-urlencoded", 400,
       "bad_request_id"},
      {"use_at=2024-05-01T12:00:00&request_id=a'%3B--", "application/x-www-form-urlencoded", 400, "bad_request_id"},
  };
  for (const auto& c : cases) {
    // Calls the client directly because the fixture's Post fixes the content type.
    auto r = client_->Post("/v1/use-heart", WithSession(), c.form, c.contentType.c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.form;
    const json body = json::parse(r->body, nullptr, false);
    EXPECT_EQ(body.value("error", ""), c.error) << r->body;
    EXPECT_FALSE(body.value("message", "").empty());
  }
}

TEST_P(Http, RateLimitsHoldPerAddressAndPerAccount) {
  Serve([](ServerOptions& o) {
    // So low a rate gives nothing back during the loop, which leaves the burst as the whole
    // budget: of 10 requests 6 pass and 4 are limited.
    o.ratePerAddress = 0.001;
    o.burstPerAddress = 6;
  });
  int limited = 0;
  for (int i = 0; i < 10; ++i) {
    auto r = client_->Get("/ping");
    if (r->status == 429) {
      ++limited;
      EXPECT_EQ(json::parse(r->body)["error"], "rate_limited");
      EXPECT_FALSE(r->get_header_value("Retry-After").empty());
    }
  }
  EXPECT_EQ(limited, 4);

  server_->Stop();
  // Serve begins from fresh options, so the tight address limit of the first half is gone and only
  // the account limit is tested.
  Serve([](ServerOptions& o) {
    o.ratePerAccount = 0.001;
    o.burstPerAccount = 3;
  });
  ASSERT_EQ(SignIn()->status, 200);
  std::vector<int> statuses;
  for (int i = 0; i < 5; ++i) statuses.push_back(Get("/v1/me")->status);
  // The burst of 3 is spent on these requests alone; the sign-in before them was not charged to
  // the account.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429}));
  // Replaces cookie_, so the next Get is Bob's, from the same address as Ann's.
  ASSERT_EQ(SignIn("tok-2", "Bob")->status, 200);
  EXPECT_EQ(Get("/v1/me")->status, 200) << "another account has its own budget";
}

TEST_P(Http, TheAccessLogIsOneJsonLinePerRequestWithoutTokensOrCookies) {
  Serve();
  // A distinctive token, so that finding it in the log could not be chance.
  ASSERT_EQ(SignIn("Zq9SecretIdToken", "Ann")->status, 200);
  ASSERT_EQ(Get("/v1/me")->status, 200);
  ASSERT_EQ(Post("/v1/use-heart", "use_at=bad")->status, 400);
  // An answer can reach the client before its log line is written; stopping the server first makes
  // the log complete.
  server_->Stop();
  const std::string text = AccessLogText();
  EXPECT_EQ(text.find("Zq9SecretIdToken"), std::string::npos);
  EXPECT_EQ(text.find(cookie_), std::string::npos);
  // Not even the parameter's name may appear: the path is logged without its query, which is also
  // how byPath finds the sign-in.
  EXPECT_EQ(text.find("id_token"), std::string::npos);
  std::istringstream lines(text);
  std::vector<json> entries;
  // This parse throws on a line that is not JSON, which fails the test.
  for (std::string line; std::getline(lines, line);) entries.push_back(json::parse(line));
  ASSERT_EQ(entries.size(), 3u);
  // Each worker writes its line when its answer is out, so lines of back-to-back requests may swap places.
  auto byPath = [&](const std::string& path) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const json& e) { return e["path"] == path; });
    return it == entries.end() ? json() : *it;
  };
  const json signIn = byPath("/afauth/register-by-id-token/"), me = byPath("/v1/me"), use = byPath("/v1/use-heart");
  // The sign-in arrived without a session, yet its line carries the account it signed in to.
  EXPECT_EQ(me["account"], signIn["account"]);
  EXPECT_EQ(use["status"], 400);
  EXPECT_EQ(use["error"], "bad_form");
  // The refused request must have the full set of keys too.
  for (const auto& e : entries)
    for (const char* key : {"time", "address", "method", "path", "status", "ms", "account", "bytes"})
      EXPECT_TRUE(e.contains(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(Backends, Http, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
