// A yorla-server killed with SIGKILL in the middle of a load loses no change it had acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "StoreFixture.h"
#include "testkit/LoadClient.h"
#include "testkit/Processes.h"

namespace {

class Crash : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    db_.reset();
  }
};

TEST_P(Crash, AKilledServerKeepsEveryAcknowledgedChange) {
  test_process::ServerProcess server(store_->dir.path(), {"--db", store_->url, "--access-log", "none",
                                                          "--rate-per-address", "0", "--rate-per-account", "0"});
  std::string why;
  ASSERT_TRUE(server.Start(&why)) << why;

  constexpr int players = 16;
  // Each player renames itself over and over ("c<player>n<k>"): the name it was last told it has, or the one it
  // was asking for when the server died, is the one it must find after the restart.
  std::vector<int> acknowledged(players, 0);
  std::atomic<int> answered{0};
  std::atomic<bool> signedIn{true};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < players; ++p) {
    threads.emplace_back([&, p] {
      loadclient::Connection conn(server.port(), "127.0.1." + std::to_string(p + 1));
      const auto login = conn.Get("/afauth/register-by-id-token/?id_token=crash-" + std::to_string(p) +
                                  "&default_name=c" + std::to_string(p) + "n0");
      if (login.status != 200) {
        signedIn = false;
        return;
      }
      ++ready;
      for (int k = 1; k < 1000000; ++k) {
        const auto r =
            conn.Post("/v1/change-user-name", "name_to_change=c" + std::to_string(p) + "n" + std::to_string(k));
        if (r.status != 200) return;  // the server is gone
        acknowledged[static_cast<std::size_t>(p)] = k;
        ++answered;
      }
    });
  }
  // Let every player sign in and the load run, then kill the server in the middle of it.
  for (int i = 0; i < 1000 && ready < players && signedIn; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int i = 0; i < 500 && answered < 3000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server.Stop(SIGKILL);
  for (auto& t : threads) t.join();
  ASSERT_TRUE(signedIn);
  ASSERT_GE(answered, 1000) << "too little load before the kill to prove anything";

  ASSERT_TRUE(server.Start(&why)) << why;
  for (int p = 0; p < players; ++p) {
    loadclient::Connection conn(server.port());
    const auto login =
        conn.Get("/afauth/register-by-id-token/?id_token=crash-" + std::to_string(p) + "&default_name=x");
    ASSERT_EQ(login.status, 200);
    const std::string name = nlohmann::json::parse(login.body)["username"];
    const int k = acknowledged[static_cast<std::size_t>(p)];
    const std::string last = "c" + std::to_string(p) + "n" + std::to_string(k);
    const std::string inFlight = "c" + std::to_string(p) + "n" + std::to_string(k + 1);
    EXPECT_TRUE(name == last || name == inFlight) << "player " << p << " has " << name << ", acknowledged " << last;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Crash, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
