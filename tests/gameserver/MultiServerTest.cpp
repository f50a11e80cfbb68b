// Two servers on one PostgreSQL schema, as behind a load balancer: one player's requests alternate between them, and
// every rule holds as on one server. Each server has its own HTTP layer, store pool, limits and caches, as two
// processes would; they share only the store (and here a clock, so that races can be spaced without waiting).
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "StoreFixture.h"
#include "game/rules/TimeText.h"
#include "gameserver/GameServer.h"

using namespace gameserver;
using gameserver_test::At;
using nlohmann::json;

namespace {

class MultiServer : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    db_.reset();
    for (auto& s : servers_) {
      ServerOptions o;
      o.port = 0;
      o.db = store_->url;
      o.accessLog = "";
      o.threads = 4;
      o.dbConnections = 4;
      s.server = std::make_unique<GameServer>(o, clock_);
      const int port = s.server->Start();
      ASSERT_GT(port, 0);
      s.client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
  }
  void TearDown() override {
    for (auto& s : servers_)
      if (s.server) s.server->Stop();
  }

  httplib::Client& On(int server) { return *servers_[server].client; }
  json Get(int server, const std::string& path, int expect = 200) {
    auto r = On(server).Get(path.c_str(), {{"Cookie", "yorla_session=" + cookie_}});
    EXPECT_TRUE(r) << path;
    if (!r) return {};
    EXPECT_EQ(r->status, expect) << "server " << server << " " << path << " " << r->body;
    return json::parse(r->body, nullptr, false);
  }
  json Post(int server, const std::string& path, const std::string& form, int expect = 200) {
    auto r = On(server).Post(path.c_str(), {{"Cookie", "yorla_session=" + cookie_}}, form,
                             "application/x-www-form-urlencoded");
    EXPECT_TRUE(r) << path;
    if (!r) return {};
    EXPECT_EQ(r->status, expect) << "server " << server << " " << path << " " << r->body;
    return json::parse(r->body, nullptr, false);
  }
  void SignIn(int server) {
    auto r = On(server).Get("/afauth/register-by-id-token/?id_token=tok-lb&default_name=Lee",
                            {{"Cookie", "yorla_session=" + cookie_}});
    ASSERT_TRUE(r && r->status == 200);
    std::smatch m;
    const std::string header = r->get_header_value("Set-Cookie");
    ASSERT_TRUE(std::regex_search(header, m, std::regex("yorla_session=([0-9a-f]{32})")));
    cookie_ = m[1];
  }
  std::string Now() const {
    std::string t = YorlaAPI::FormatTimeText(clock_.Now());
    return t.replace(t.find(':'), 1, "%3A").replace(t.rfind(':'), 1, "%3A");
  }

  struct Server {
    std::unique_ptr<GameServer> server;
    std::unique_ptr<httplib::Client> client;
  };
  ManualClock clock_{At("2024-05-01T12:00:00")};
  Server servers_[2];
  std::string cookie_;
};

TEST_P(MultiServer, OnePlayerAlternatingBetweenTwoServersSeesOneAccount) {
  SignIn(0);
  EXPECT_EQ(Get(1, "/v1/me")["user_state"]["heart"], 5) << "a session opened on one server is valid on the other";
  int hearts = 5;
  for (int race = 0; race < 4; ++race) {
    const int here = race % 2, there = 1 - here;
    clock_.Advance(std::chrono::minutes(5));
    EXPECT_EQ(Post(here, "/v1/use-heart", "use_at=" + Now())["heart"], --hearts);
    EXPECT_EQ(Get(there, "/v1/me")["user_state"]["heart"], hearts);
    const json tier = Post(there, "/v1/tier-update", "target_tier=0&target_rating=0&ranking=0&watched_ad=0");
    // The standing one server stored is the one the other answers, in the account and on the leaderboard.
    EXPECT_EQ(Get(here, "/v1/me")["user_tier"], tier);
    for (int s : {0, 1}) EXPECT_EQ(Get(s, "/v1/top-100")["current_user"]["tier"], tier["tier"]) << "server " << s;
    Post(here, "/v1/tier-update", "target_tier=0&target_rating=0&ranking=0&watched_ad=0", 409);
  }
  // The refill clock runs from the first race, whichever server took it.
  clock_.Advance(std::chrono::minutes(1));
  EXPECT_EQ(Get(1, "/v1/acquire-heart")["heart"], hearts + 1);
  Get(0, "/v1/acquire-heart", 409);

  Post(0, "/v1/change-user-name", "name_to_change=LeeTwo");
  const json board = Get(1, "/v1/top-100");
  EXPECT_EQ(board["current_user"]["user"]["username"], "LeeTwo");
  EXPECT_EQ(board["top_100"][0]["user"]["username"], "LeeTwo");

  // A new sign-in on one server closes the old session on both.
  const std::string old = cookie_;
  SignIn(1);
  Get(0, "/v1/me");
  cookie_ = old;
  Get(0, "/v1/me", 401);
  Get(1, "/v1/me", 401);
}

TEST_P(MultiServer, PurchasesOfOneAccountOnBothServersAtOnceNeverOverspend) {
  SignIn(0);
  {
    auto db = store_->Open(1);
    db->Write([](SqlConnection& c) { c.Exec("UPDATE accounts SET pearl = 100"); });
  }
  std::atomic<int> bought{0};
  std::vector<std::thread> buyers;
  for (int t = 0; t < 4; ++t)
    buyers.emplace_back([&, t] {
      httplib::Client& client = On(t % 2);
      for (int i = 0; i < 4; ++i) {
        auto r = client.Post("/v1/purchase-item", {{"Cookie", "yorla_session=" + cookie_}}, "id=5",
                             "application/x-www-form-urlencoded");
        if (r && r->status == 200) ++bought;  // 15 pearls each
      }
    });
  for (auto& t : buyers) t.join();
  EXPECT_EQ(bought, 6);
  for (int s : {0, 1}) EXPECT_EQ(Get(s, "/v1/me")["user_state"]["pearl"], 100 - 15 * 6);
}

// One PostgreSQL behind several servers is the deployment this is about; a SQLite file belongs to one server.
INSTANTIATE_TEST_SUITE_P(Backends, MultiServer, ::testing::Values("postgres"), gameserver_test::BackendName);

}  // namespace
