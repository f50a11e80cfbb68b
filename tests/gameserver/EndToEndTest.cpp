// The game's own client (the API console of the yorla binary: the real network manager, request proxy, device
// store and cookie jar) against a real yorla-server process on loopback, on each store; and a client that cheats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "StoreFixture.h"
#include "gameserver/SqliteDatabase.h"
#include "testkit/Processes.h"

using namespace gameserver;
using nlohmann::json;

namespace {

class EndToEnd : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    db_.reset();
    prefs_ = store_->dir.path() / "device";
    std::filesystem::create_directories(prefs_);
    server_ = std::make_unique<test_process::ServerProcess>(
        store_->dir.path(),
        // Races a second apart, not a real race's length, so that the test need not wait; the console's races
        // have no records, so their places are believed here (RaceRecordTest judges records).
        std::vector<std::string>{"--db", store_->url, "--access-log", (store_->dir.path() / "access.log").string(),
                                 "--shortest-race", "1", "--verify-races", "off"});
    std::string why;
    ASSERT_TRUE(server_->Start(&why)) << why;
  }

  /// One operation of the game's client; the answer line parsed.
  json Api(const std::vector<std::string>& operation, int* status = nullptr) {
    std::vector<std::string> args = {YORLA_GAME_BIN, "api", "--api-host", server_->host(), "--prefs", prefs_.string()};
    args.insert(args.end(), operation.begin(), operation.end());
    const auto r = test_process::Run(args, store_->dir.path());
    if (status) *status = r.status;
    const json line = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(line.is_discarded()) << operation[0] << ": " << r.out << r.err;
    return line;
  }
  json Ok(const std::vector<std::string>& operation) {
    int status = -1;
    json line = Api(operation, &status);
    EXPECT_EQ(status, 0) << operation[0] << ": " << line.dump();
    return line.value("result", json());
  }
  json Refused(const std::vector<std::string>& operation) {
    int status = -1;
    json line = Api(operation, &status);
    EXPECT_EQ(status, 1) << operation[0] << ": " << line.dump();
    return line;
  }

  /// The server's copy of the account, straight from its store.
  json ServerState() {
    auto db = store_->Open(1);
    json s;
    db->Read([&](SqlConnection& c) {
      const auto row = c.QueryOne("SELECT heart, pearl, shield, booster, tier, rating FROM accounts");
      s = {{"heart", row->Int(0)},   {"pearl", row->Int(1)}, {"shield", row->Int(2)},
           {"booster", row->Int(3)}, {"tier", row->Int(4)},  {"rating", row->Int(5)}};
    });
    return s;
  }
  void SetServer(const std::string& assignment) {
    auto db = store_->Open(1);
    db->Write([&](SqlConnection& c) { c.Exec("UPDATE accounts SET " + assignment); });
  }

  /// The device's stored text under `key` (its preference store is SQLite), and a way to write it as a modified
  /// client would.
  std::string DeviceText(const std::string& key) {
    SqliteDatabase device(prefs_ / "prefs.db", 1, false, false);
    std::string text;
    device.Read([&](SqlConnection& c) {
      if (auto row = c.QueryOne("SELECT value FROM prefs WHERE key = ?", {key})) text = row->Text(0);
    });
    return text;
  }
  void SetDeviceText(const std::string& key, const std::string& value) {
    SqliteDatabase device(prefs_ / "prefs.db", 1, false, false);
    device.Write([&](SqlConnection& c) {
      c.Exec(
          "INSERT INTO prefs (key, type, value) VALUES (?, 'string', ?) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
          {key, value});
    });
  }

  /// use_at has whole seconds, and two races never start in the same second (nor, on this server, closer).
  static void NextSecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

  std::filesystem::path prefs_;
  std::unique_ptr<test_process::ServerProcess> server_;
};

TEST_P(EndToEnd, TheGamesClientSignsInRacesUploadsClimbsAndShops) {
  const json user = Ok({"login-by-id-token", "Runner", "e2e-token-1"});
  EXPECT_EQ(user["username"], "Runner");
  EXPECT_EQ(Ok({"get-user-info"})["user_state"]["heart"], 5);

  // The race start is answered on the device and reaches the server with the next upload.
  EXPECT_EQ(Ok({"use-heart"})["heart"], 4);
  EXPECT_EQ(ServerState()["heart"], 5);
  EXPECT_EQ(Ok({"flush-log"}),
            json({{"reached_server", true}, {"total", 1}, {"uploaded", 1}, {"refused", 0}, {"left", 0}}));
  EXPECT_EQ(ServerState()["heart"], 4);

  EXPECT_EQ(Ok({"update-tier", "9", "0", "0", "0"}), json({{"tier", 9}, {"rating", 0}}));
  const json board = Ok({"get-leaderboard"});
  EXPECT_EQ(board["current_user"]["user"]["username"], "Runner");
  EXPECT_EQ(board["current_user"]["rank"], 1);
  EXPECT_EQ(board["top_100"][0]["user"]["username"], "Runner");

  EXPECT_EQ(Ok({"claim-tier-reward", "stone"})["heart"], 5);
  Ok({"claim-tutorial-reward"});
  EXPECT_EQ(Ok({"get-shop-items"}).size(), 8u);
  const json bought = Ok({"purchase-item", "5"});  // three shields for 15 pearls
  EXPECT_EQ(bought["pearl"], 25);
  EXPECT_EQ(bought["shield"], 4);
  EXPECT_EQ(Ok({"change-name", "Runner2"})["changed"], true);

  // The items of a race start are spent on the device, then on the server.
  Ok({"use-item", "true", "true"});
  NextSecond();
  Ok({"use-heart"});
  EXPECT_EQ(Ok({"flush-log"})["uploaded"], 2);
  EXPECT_EQ(ServerState(),
            json({{"heart", 4}, {"pearl", 25}, {"shield", 3}, {"booster", 0}, {"tier", 9}, {"rating", 0}}));
  EXPECT_EQ(Ok({"update-tier", "11", "0", "0", "0"}), json({{"tier", 11}, {"rating", 0}}));
}

TEST_P(EndToEnd, ACheatingClientIsRefusedWithoutHarm) {
  Ok({"login-by-id-token", "Cheater", "e2e-token-2"});
  Ok({"get-user-info"});

  // A raised target: the server answers, and keeps, its own result of the race.
  Ok({"use-heart"});
  Ok({"flush-log"});
  EXPECT_EQ(Ok({"update-tier", "45", "3000", "0", "1"}), json({{"tier", 11}, {"rating", 0}}));
  EXPECT_EQ(ServerState()["tier"], 11);
  // ... and a second update for the same race is refused.
  Refused({"update-tier", "13", "0", "0", "0"});
  EXPECT_EQ(ServerState()["tier"], 11);

  // A replayed upload: the same race start sent twice is applied once, the repeat answered as the first time.
  NextSecond();
  Ok({"use-heart"});
  const std::string log = DeviceText("log");
  ASSERT_NE(log.find("v1/use-heart"), std::string::npos);
  Ok({"flush-log"});
  EXPECT_EQ(ServerState()["heart"], 3);
  SetDeviceText("log", log);
  EXPECT_EQ(Ok({"flush-log"})["uploaded"], 1);
  EXPECT_EQ(ServerState()["heart"], 3);
  EXPECT_EQ(Ok({"update-tier", "13", "0", "0", "0"}), json({{"tier", 13}, {"rating", 0}}));
  Refused({"update-tier", "15", "0", "0", "0"});  // the replay brought no second race

  // A heart never owned: the device copy says 5, the server knows of none.
  SetServer("heart = 0");
  json state = json::parse(DeviceText("user_state"));
  state["heart"] = 5;
  SetDeviceText("user_state", state.dump());
  NextSecond();
  EXPECT_EQ(Ok({"use-heart"})["heart"], 4) << "the modified device accepts it";
  EXPECT_EQ(Refused({"flush-log"})["result"]["uploaded"], 0) << "the server does not";
  EXPECT_EQ(ServerState()["heart"], 0);
  EXPECT_EQ(json::parse(DeviceText("user_state"))["heart"], 0) << "and the device copy follows the server again";
  Refused({"update-tier", "15", "0", "0", "0"});  // no race was accepted, so no result counts
  EXPECT_EQ(ServerState()["tier"], 13);
}

// The client killed (SIGKILL) at random moments of its uploads, again and again, as an attack on it would: the
// server committed an entry the client never heard answered, and the entry goes again. Each is counted once: what
// the server spent is exactly what was logged, whenever the kills came.
TEST_P(EndToEnd, UploadsKilledAtRandomMomentsSpendExactlyWhatWasLogged) {
  constexpr int kUses = 24;
  constexpr int kStock = 1000;
  Ok({"login-by-id-token", "Target", "e2e-token-3"});
  SetServer("shield = " + std::to_string(kStock));
  Ok({"get-user-info"});
  for (int i = 0; i < kUses; ++i) Ok({"use-item", "true", "false"});
  ASSERT_EQ(ServerState()["shield"], kStock) << "the uses wait on the device";
  const auto pending = [&] {
    const json log = json::parse(DeviceText("log"), nullptr, false);
    const std::string sent = DeviceText("log_sent");
    return static_cast<int>(log.is_object() ? log["list"].size() : 0) - (sent.empty() ? 0 : std::stoi(sent));
  };
  ASSERT_EQ(pending(), kUses);

  std::mt19937 random(GetParam() == "sqlite" ? 3 : 5);
  int left = kUses, killedMidway = 0;
  for (int round = 0; round < 24 && left > 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t client = test_process::Spawn(
        {YORLA_GAME_BIN, "api", "--api-host", server_->host(), "--prefs", prefs_.string(), "flush-log"},
        store_->dir.path() / "client.out", store_->dir.path() / "client.err");
    ASSERT_GT(client, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(40, 200)(random)));
    ::kill(client, SIGKILL);
    int status = 0;
    ::waitpid(client, &status, 0);
    const int now = pending();
    const int spent = kStock - static_cast<int>(ServerState()["shield"]);
    EXPECT_LE(now, left) << "the log never grows back";
    EXPECT_LE(spent, kUses) << "never counted twice";
    EXPECT_GE(spent + now, kUses) << "never lost";
    if (WIFSIGNALED(status) && now > 0 && now < left) ++killedMidway;
    left = now;
  }
  EXPECT_GT(killedMidway, 0) << "some kill came in the middle of an upload";
  Ok({"flush-log"});
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(ServerState()["shield"], kStock - kUses);
}

INSTANTIATE_TEST_SUITE_P(Backends, EndToEnd, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
