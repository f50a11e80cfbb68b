// The embedded default: the in-process transport to the game server's service, and that service over the prefs
// folder's store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "embedded/EmbeddedService.h"
#include "embedded/InProcessWebRequests.h"
#include "embedded/Rivals.h"
#include "engine/log/Log.h"
#include "engine/time/WallClock.h"
#include "game/rules/TierData.h"
#include "gameserver/Sql.h"
#include "testkit/TempDir.h"

namespace fs = std::filesystem;
using embedded::EmbeddedService;
using embedded::InProcessWebRequests;

namespace {

// A handler that records what reached it and answers from a script: the transport must hand every request over whole,
// answer only at a later poll, in order, and keep the cookies as a browser does.
TEST(InProcessWeb, AnswersAtTheNextPollInOrderWithTheRequestWholeAndTheCookiesKept) {
  // Declared before the transport, whose handler holds a reference to it, so it is destroyed after
  // it.
  std::vector<gameserver::HttpRequest> seen;
  InProcessWebRequests web([&](const gameserver::HttpRequest& r) {
    seen.push_back(r);
    // The request is recorded before the count is read, so the first answer carries 1, and each
    // body tells the place in which its request was handled.
    gameserver::HttpResponse answer(200, "{\"n\":" + std::to_string(seen.size()) + "}");
    if (r.path == "/in") answer.headers.emplace_back("Set-Cookie", "yorla_session=abc; Max-Age=60; Path=/; HttpOnly");
    if (r.path == "/out") answer.headers.emplace_back("Set-Cookie", "yorla_session=; Max-Age=0; Path=/");
    if (r.path == "/fail") answer.status = 409;
    return answer;
  });
  std::vector<std::string> order;
  // The hosts differ from call to call, yet all requests reach the one handler, and a cookie set
  // under one host goes out with the next request to another.
  web.Get("http://127.0.0.1:8080/in?id_token=a%26b&x=1", [&](const engine::WebResponse& r) {
    order.push_back("in " + std::to_string(r.status) + " " + r.body);
    // Asked from inside a delivery: answered by the next poll, not this one.
    web.Get("http://host/v1/me", [&](const engine::WebResponse& me) { order.push_back("me " + me.body); });
  });
  // The escaped %2D must reach the handler as a hyphen, while the space, colons and ampersand in
  // the fields must be escaped so that they cannot split the form.
  web.PostForm("http://host/v1/use%2Dheart", {{"use_at", "2026-05-01T12:00:00"}, {"name", "a b&c"}},
               [&](const engine::WebResponse& r) { order.push_back("post " + r.body); });
  EXPECT_TRUE(order.empty()) << "nothing is answered inside the call";
  EXPECT_EQ(web.InFlight(), 2);
  web.Poll();
  // The whole list is compared, so an answer to the nested request arriving in this same poll
  // would fail here.
  EXPECT_EQ(order, (std::vector<std::string>{"in 200 {\"n\":1}", "post {\"n\":2}"}));
  // Two were waiting and both were delivered; the one left is the request made inside the first
  // delivery.
  EXPECT_EQ(web.InFlight(), 1);
  web.Poll();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[2], "me {\"n\":3}");

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].path, "/in");
  EXPECT_EQ(seen[0].query, "id_token=a%26b&x=1") << "the query stays encoded, as a server receives it";
  EXPECT_EQ(seen[0].Header("Cookie"), "");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].path, "/v1/use-heart") << "the path is decoded";
  // A space is written as %20 rather than a plus sign, and field order is kept.
  EXPECT_EQ(seen[1].body, "use_at=2026-05-01T12%3A00%3A00&name=a%20b%26c");
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[1].Header("Cookie"), "yorla_session=abc") << "the cookie set by the answer before it";
  EXPECT_EQ(seen[2].Header("Cookie"), "yorla_session=abc");

  // A request may have no callback. Its answer still has to be processed, or the cookie would
  // stay.
  web.Get("http://host/out", nullptr);
  web.Poll();
  EXPECT_EQ(web.CookieHeader(), "") << "Max-Age=0 takes the cookie back";
  // Starts false, so a callback that never runs fails the test just as a network error would.
  bool failed = false;
  web.Get("http://host/fail", [&](const engine::WebResponse& r) { failed = !r.networkError && r.status == 409; });
  web.Poll();
  EXPECT_TRUE(failed) << "a refusal is an HTTP answer, not a network failure";
}

class EmbeddedStore : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderr(false); }
  // The wall clock and the log switch are shared by the whole process; without this, a time set by
  // one test would carry over into the next.
  void TearDown() override {
    engine::WallClock::Reset();
    engine::Log::SetStderr(true);
  }

  // Goes straight to the service, past the in-process transport, so nothing is encoded, decoded or
  // remembered: the caller passes the query as it stands and hands over the cookie each time.
  static gameserver::HttpResponse Call(EmbeddedService& s, const std::string& method, const std::string& path,
                                       const std::string& query = "", const std::string& cookie = "") {
    gameserver::HttpRequest r;
    r.method = method;
    r.path = path;
    r.query = query;
    if (!cookie.empty()) r.headers.emplace_back("Cookie", cookie);
    return s.Handle(r);
  }
  /// Signs `token` in; the session's cookie.
  static std::string SignIn(EmbeddedService& s, const std::string& token) {
    // The token is pasted in unescaped, so it may hold only characters that a query allows.
    const auto answer = Call(s, "GET", "/afauth/register-by-id-token/", "id_token=" + token + "&default_name=Kim");
    // An ASSERT cannot be used in a function that returns a value, so a refused sign-in is
    // reported and the test goes on.
    EXPECT_EQ(answer.status, 200) << answer.body;
    for (const auto& [name, value] : answer.headers)
      if (name == "Set-Cookie") return value.substr(0, value.find(';'));
    // With no cookie to give, the empty string makes Call leave the Cookie header out.
    return "";
  }
  static int Rivals(EmbeddedService& s) {
    // Differs from any real count, so a read that never ran is not taken for an empty table.
    int n = -1;
    s.database()->Read([&](gameserver::SqlConnection& c) {
      n = static_cast<int>(c.QueryOne("SELECT COUNT(*) FROM accounts WHERE rival = 1")->Int(0));
    });
    return n;
  }

  // Returns void so that it may use ASSERT, and takes the folder as an argument because its test
  // needs a fresh one for each way of opening.
  static void CheckANewPlayer(const fs::path& dir, bool early);

  test_support::TempDir dir_;
};

TEST_F(EmbeddedStore, ANewPlayerStartsAsOnTheServerBehindRivalsOnEveryStretchOfTheLadder) {
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "opened in the background" : "opened by the first request");
    // The second pass must not find the account and rivals that the first one left in its store.
    test_support::TempDir dir;
    CheckANewPlayer(dir.path(), early);
  }
}

void EmbeddedStore::CheckANewPlayer(const fs::path& dir, bool early) {
  EmbeddedService service(dir);
  // The sign-in follows at once and may arrive while the store is still opening; the results must
  // be the same either way.
  if (early) service.OpenInBackground();
  const std::string cookie = SignIn(service, "device-token-0123456789abcdef");
  const auto me = nlohmann::json::parse(Call(service, "GET", "/v1/me", "", cookie).body);
  EXPECT_EQ(me["user_state"]["heart"], 5);
  EXPECT_EQ(me["user_state"]["pearl"], 10);
  EXPECT_EQ(me["user_state"]["done_tutorial"], false);
  EXPECT_EQ(me["user_tier"]["tier"], 0);

  const auto board = nlohmann::json::parse(Call(service, "GET", "/v1/top-100", "", cookie).body);
  // The board holds every rival and the player, hence the one added.
  ASSERT_EQ(board["top_100"].size(), static_cast<size_t>(embedded::RivalCount() + 1));
  // Collects the tier each rival's row works out to from its tier number and rating; the player's
  // own row is left out so that it cannot stand in for a missing WOOD rival.
  std::set<int> tiers;
  for (const auto& row : board["top_100"])
    if (row["user"]["id"] != me["id"]) tiers.insert(static_cast<int>(TierData(row["tier"], row["rating"]).tier));
  for (Tier t : {Tier::WOOD, Tier::STONE, Tier::BRONZE, Tier::SILVER, Tier::GOLD, Tier::PRO, Tier::CHAMPION})
    EXPECT_TRUE(tiers.count(static_cast<int>(t))) << "no rival at " << ToString(t);
  // Ranks count from 1, so with 10 rivals a new player would be 11th, which is also the last row.
  EXPECT_EQ(board["current_user"]["rank"], embedded::RivalCount() + 1) << "every rival counts ahead of a new player";
  EXPECT_EQ(board["top_100"].back()["user"]["id"], me["id"]);
}

TEST_F(EmbeddedStore, RivalsAreSeededOnceAndNoTokenSignsInAsOne) {
  {
    // The inner block ends this service before another opens the same folder.
    EmbeddedService service(dir_.path());
    SignIn(service, "device-token-0123456789abcdef");
    EXPECT_EQ(Rivals(service), embedded::RivalCount());
  }
  EmbeddedService again(dir_.path());
  // What a rival's row holds in place of a token digest, tried as a token: a new account, never the rival.
  const std::string cookie = SignIn(again, "rival:0");
  const auto me = nlohmann::json::parse(Call(again, "GET", "/v1/me", "", cookie).body);
  // Tier 0 and 10 pearls are what a new account starts with.
  EXPECT_EQ(me["user_tier"]["tier"], 0);
  EXPECT_EQ(me["user_state"]["pearl"], 10);
  EXPECT_EQ(Rivals(again), embedded::RivalCount()) << "a second opening seeds none";
}

TEST_F(EmbeddedStore, TheStoreIsOwnerOnlyAndADamagedOrPlantedOneIsMovedAsideNotUsed) {
  const fs::path store = dir_.path() / EmbeddedService::kStoreFile;
  {
    // The stream is a temporary that closes at the end of this statement, so all 4096 bytes are on
    // disk before the service looks at the file.
    std::ofstream(store) << std::string(4096, 'x');
    EmbeddedService service(dir_.path());
    SignIn(service, "device-token-0123456789abcdef");
  }
  // Read after the block has ended the service, so this is the mode of the replacement store it
  // left behind.
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int corrupt = 0;
  for (const auto& e : fs::directory_iterator(dir_.path()))
    if (e.path().filename().string().rfind("server.db.corrupt-", 0) == 0) {
      // Exactly one is expected: the damaged file is kept under a new name, and the fresh store
      // beside it is not moved as well.
      ++corrupt;
      EXPECT_EQ(fs::file_size(e.path()), 4096u) << "kept as it was";
    }
  EXPECT_EQ(corrupt, 1);

  // A link in its place is moved aside as it is; what it points to is never opened.
  const fs::path elsewhere = dir_.path() / "elsewhere.db";
  std::ofstream(elsewhere) << "not the game's";
  // A link cannot be created under a name that is taken, so the good store goes first.
  fs::remove(store);
  fs::create_symlink(elsewhere, store);
  {
    EmbeddedService service(dir_.path());
    SignIn(service, "device-token-0123456789abcdef");
  }
  // Looks at the name itself without following it: an ordinary store must now stand where the link
  // was.
  EXPECT_FALSE(fs::is_symlink(store));
  std::ifstream in(elsewhere);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not the game's");
}

TEST_F(EmbeddedStore, ItsTimeIsTheGamesWallClock) {
  // A heart comes back after 15 minutes of the game's clock, which scenarios move: the service must see the same.
  engine::WallClock::Set(std::chrono::sys_days{std::chrono::year{2026} / 5 / 1});
  // Made after the clock is set, so the account's times start from midnight UTC on 1 May 2026.
  EmbeddedService service(dir_.path());
  const std::string cookie = SignIn(service, "device-token-0123456789abcdef");
  gameserver::HttpRequest use;
  use.method = "POST";
  use.path = "/v1/use-heart";
  use.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", cookie}};
  // The clock will read 00:01:00 UTC when this is sent, which is 09:01:00 in a zone nine hours
  // ahead, so there the heart was used thirty seconds earlier.
  use.body = "use_at=2026-05-01T09%3A00%3A30";
  engine::WallClock::Advance(60);
  ASSERT_EQ(service.Handle(use).status, 200) << service.Handle(use).body;
  EXPECT_EQ(Call(service, "GET", "/v1/acquire-heart", "", cookie).status, 409) << "not due yet";
  // By now 15 minutes have passed since the request and 15 and a half since the stated time of
  // use, so the heart is due counted from either.
  engine::WallClock::Advance(15 * 60);
  EXPECT_EQ(Call(service, "GET", "/v1/acquire-heart", "", cookie).status, 200);
}

// A named request is answered once and its repeats the same; the embedded service, which has no housekeeping thread,
// lets the kept answers go at an opening after their while.
TEST_F(EmbeddedStore, ANamedRequestCountsOnceAndItsAnswerGoesAtAnOpeningAfterItsWhile) {
  engine::WallClock::Set(std::chrono::sys_days{std::chrono::year{2026} / 5 / 1});
  // The request id is fixed, so every call after the first is a repeat of the same named request.
  const auto claim = [](EmbeddedService& s, const std::string& cookie) {
    gameserver::HttpRequest r;
    r.method = "POST";
    r.path = "/v1/claim-tutorial-reward";
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", cookie}};
    r.body = "request_id=0123456789abcdef0123456789abcdef";
    return s.Handle(r);
  };
  // Counts the rows in the store directly, so the later openings can be checked without a request
  // being sent first.
  const auto kept = [](EmbeddedService& s) {
    std::int64_t n = -1;
    s.database()->Read(
        [&](gameserver::SqlConnection& c) { n = c.QueryOne("SELECT COUNT(*) FROM answered_requests")->Int(0); });
    return n;
  };
  {
    EmbeddedService service(dir_.path());
    const std::string cookie = SignIn(service, "device-token-0123456789abcdef");
    const auto first = claim(service, cookie);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto again = claim(service, cookie);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    // The 10 pearls of a new account and one reward of 30 make 40; a repeat that counted again
    // would make 70.
    EXPECT_EQ(nlohmann::json::parse(Call(service, "GET", "/v1/me", "", cookie).body)["user_state"]["pearl"], 40);
    EXPECT_EQ(kept(service), 1);
  }
  {
    // The clock moves before the service is made, because old answers are dropped at an opening.
    engine::WallClock::Advance(29 * 24 * 3600);
    EmbeddedService service(dir_.path());
    EXPECT_EQ(kept(service), 1) << "still within its while";
  }
  // Two more days make 31 since the claim, so the answer's while runs out somewhere after day 29
  // and by day 31.
  engine::WallClock::Advance(2 * 24 * 3600);
  EmbeddedService service(dir_.path());
  EXPECT_EQ(kept(service), 0);
}

}  // namespace
