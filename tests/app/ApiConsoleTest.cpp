#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/server/ServerTestSupport.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "app/ApiConsole.h"

using namespace YorlaAPI;
using nlohmann::json;

namespace {

/// The console runs an engine of its own, so these tests have none.
class ApiConsole : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderr(false); }
  void TearDown() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(true);
    ApiConstants::SetApiHost(ApiConstants::defaultApiHost);
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
    json answer() const { return json::parse(out, nullptr, false); }
  };

  Run Console(std::vector<std::string> args, bool pseudo = false, double timeout = 10) {
    std::ostringstream out, err;
    ApiConsoleOptions o;
    o.apiHost = server_.Host();
    o.pseudo = pseudo;
    o.prefsDir = dir_.path().string();
    o.timeoutSeconds = timeout;
    o.out = &out;
    o.err = &err;
    const int status = RunApiConsole(args, o);
    return {status, out.str(), err.str()};
  }

  server_test::ScratchDir dir_;
  server_test::FakeGameServer server_;
  engine::CaptureSink log_;
};

TEST_F(ApiConsole, BadArgumentsExitWithTwoAndOneLine) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"fly"},
      {"change-name"},
      {"use-heart", "now"},
      {"login-by-id-token", "Zq9SecretToken"},
      {"use-item", "yes", "no"},
      {"update-tier", "gold", "0", "0", "0"},
      {"update-tier", "1", "0", "0", "2"},
      {"purchase-item", "9999999999"},
      {"show-log", "all"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const Run r = Console(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("yorla api: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("Zq9SecretToken"), std::string::npos);
  }
  EXPECT_EQ(Console({"flush-log"}, true).status, 2) << "the pseudo server keeps no log";
  EXPECT_EQ(server_.Count(), 0u);
}

TEST_F(ApiConsole, PseudoServerAnswersOnTheDummyAccount) {
  Run r = Console({"use-heart"}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  json a = r.answer();
  ASSERT_TRUE(a.is_object()) << r.out;
  EXPECT_EQ(r.out.rfind("{\"success\": true, \"result\": {", 0), 0u) << r.out;
  EXPECT_EQ(a["result"]["heart"], 4);

  r = Console({"purchase-item", "42"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.answer()["success"], false);

  r = Console({"get-leaderboard"}, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.answer()["result"]["top_100"].size(), 100u);
  EXPECT_EQ(server_.Count(), 0u);
}

TEST_F(ApiConsole, DeviceCopyLogAndCookiesPersistBetweenCommands) {
  const std::string token = "Zq9TokenOfTheConsolePlayer42";
  server_.SetHeader("Set-Cookie", "session=abc123; Path=/");
  server_.Answer(
      "GET", "/v1/me",
      {200, R"({"id":8,"username":"kim","user_state":{"heart":2,"heart_filled_at":"2024-05-01T12:00:00"}})"});

  Run r = Console({"login-by-id-token", "Kim & co", token});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Console({"get-user-info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"]["username"], "kim");
  ASSERT_EQ(server_.Count(), 2u);
  EXPECT_EQ(server_.Requests()[1].cookie, "session=abc123") << "the login's session goes with the next command";

  r = Console({"use-heart"});  // answered from the device copy
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"]["heart"], 1);
  EXPECT_EQ(server_.Count(), 2u);
  r = Console({"use-item", "true", "false"});
  EXPECT_EQ(r.status, 1) << "no shield held";

  r = Console({"show-log"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.answer()["result"]["list"].size(), 1u);
  EXPECT_EQ(r.answer()["result"]["list"][0]["url"], "v1/use-heart");

  r = Console({"flush-log"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"]["uploaded"], 1);
  const auto lines = server_.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"GET /ping", "POST /v1/use-heart", "GET /v1/me"}));
  EXPECT_EQ(Console({"show-log"}).answer()["result"]["list"].size(), 0u);

  // The token lives only in the credentials file of the prefs directory.
  std::ifstream credentials(dir_.path() / "credentials.json");
  std::stringstream kept;
  kept << credentials.rdbuf();
  EXPECT_NE(kept.str().find(token), std::string::npos);
  for (const auto& line : log_.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(ApiConsole, NoAnswerInTimeOrAFailureWithoutAnAnswerExitsWithOne) {
  server_.Hold("GET", "/v1/top-100");
  Run r = Console({"get-leaderboard"}, false, 0.5);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.answer()["success"], false);
  EXPECT_NE(r.err.find("no answer within"), std::string::npos) << r.err;
  server_.Release();

  server_.Answer("POST", "/v1/claim-tutorial-reward", {500, "{}"});
  const auto start = std::chrono::steady_clock::now();
  r = Console({"claim-tutorial-reward"});
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "not left waiting for the time-out";
}

}  // namespace
