// The operator's commands (yorla-server admin, yorla-server backup) as an operator runs them: the real program
// beside a running server on the same store.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "StoreFixture.h"
#include "testkit/LoadClient.h"
#include "testkit/Processes.h"

using namespace gameserver;
using nlohmann::json;

namespace {

// Runs the server binary's operator commands as child processes while a second process serves
// players from the same store, then judges them by exit status, by their output and by what the
// players see over HTTP. SetUp starts that server, and Run launches one command against the
// store's url, with Admin as its short form. The accounts come from players signing in over
// loopback, so each test signs in before a command has anyone to act on. The first test carries
// one account through a fixed sequence that the audit check at its end repeats, and the second
// copies a store under load and serves players from the copy.
class Commands : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    // Both rates are 0 so that the tight rename loops of the backup test are not answered with
    // 429.
    server_ = std::make_unique<test_process::ServerProcess>(
        store_->dir.path(), std::vector<std::string>{"--db", store_->url, "--access-log", "none", "--rate-per-address",
                                                     "0", "--rate-per-account", "0"});
    std::string why;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its server.
    ASSERT_TRUE(server_->Start(&why)) << why;
  }

  // Takes args by value because the common words are inserted in front: Admin({"show", "--name",
  // "ANN"}) becomes the binary, admin, --db, the url, show, --name, ANN.
  test_process::Result Run(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), {YORLA_SERVER_BIN, command, "--db", store_->url});
    return test_process::Run(args, store_->dir.path());
  }
  test_process::Result Admin(const std::vector<std::string>& args) { return Run("admin", args); }

  std::unique_ptr<test_process::ServerProcess> server_;
};

TEST_P(Commands, AdminShowsGrantsBansAndDeletesBesideTheServerWithAnAuditLineEach) {
  loadclient::Connection ann(server_->port(), "127.0.2.1"), bob(server_->port(), "127.0.2.2");
  ASSERT_EQ(ann.Get("/afauth/register-by-id-token/?id_token=tok-ann&default_name=Ann").status, 200);
  ASSERT_EQ(bob.Get("/afauth/register-by-id-token/?id_token=tok-bob&default_name=Bob").status, 200);

  // The account signed in as "Ann", so this also shows that the lookup by name ignores case.
  auto r = Admin({"show", "--name", "ANN"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json shown = json::parse(r.out);
  EXPECT_EQ(shown["username"], "Ann");
  EXPECT_EQ(shown["user_state"]["pearl"], 10);
  EXPECT_EQ(shown["live_sessions"], 1);
  // Kept as text for the later commands, and to compare with the new account after the delete.
  const std::string id = std::to_string(shown["id"].get<std::int64_t>());

  r = Admin({"grant", "--id", id, "pearl", "100", "--reason", "refund of a lost purchase"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(ann.Get("/v1/me").body)["user_state"]["pearl"], 110) << "the running server sees it";
  // 110 - 500 would be -390; the command still succeeds and the balance stops at 0.
  EXPECT_EQ(Admin({"grant", "--id", id, "pearl", "-500"}).status, 0);
  EXPECT_EQ(json::parse(ann.Get("/v1/me").body)["user_state"]["pearl"], 0) << "never below zero";

  // A ban: the session the player holds is closed, a new sign-in refused, and the player leaves the board.
  ASSERT_EQ(Admin({"ban", "--id", id, "--reason", "cheating"}).status, 0);
  // 401 means the session is gone, while the 403 below means the account itself is barred.
  EXPECT_EQ(ann.Get("/v1/me").status, 401);
  const auto refused = ann.Get("/afauth/register-by-id-token/?id_token=tok-ann&default_name=Ann");
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(json::parse(refused.body)["error"], "banned");
  json board = json::parse(bob.Get("/v1/top-100").body);
  ASSERT_EQ(board["top_100"].size(), 1u);
  EXPECT_EQ(board["top_100"][0]["user"]["username"], "Bob");
  ASSERT_EQ(Admin({"unban", "--id", id}).status, 0);
  EXPECT_EQ(ann.Get("/afauth/register-by-id-token/?id_token=tok-ann&default_name=Ann").status, 200);
  EXPECT_EQ(json::parse(bob.Get("/v1/top-100").body)["top_100"].size(), 2u);

  EXPECT_EQ(Admin({"delete", "--id", id}).status, 2) << "a delete needs --yes";
  ASSERT_EQ(Admin({"delete", "--id", id, "--yes"}).status, 0);
  // Status 1 is a well-formed command that finds no account; status 2 above is one refused for how
  // it was given.
  EXPECT_EQ(Admin({"show", "--id", id}).status, 1);
  const auto again = ann.Get("/afauth/register-by-id-token/?id_token=tok-ann&default_name=Ann");
  EXPECT_NE(std::to_string(json::parse(again.body)["id"].get<std::int64_t>()), id) << "a new account";

  // Bad commands change nothing and say why.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"grant", "--name", "Bob", "pearl", "many"},
                                             {"grant", "--name", "Bob", "gold", "5"},
                                             {"show"},
                                             {"show", "--id", "1", "--name", "Bob"},
                                             {"fly", "--name", "Bob"},
                                             {"show", "--name", "Nobody"}}) {
    // The list mixes malformed commands with a well-formed one for an unknown name, so only a
    // non-zero status is asked for.
    r = Admin(bad);
    EXPECT_NE(r.status, 0) << bad[0];
    EXPECT_NE(r.err.find("yorla-server: "), std::string::npos) << r.err;
  }

  std::vector<std::string> actions;
  auto db = store_->Open(1);
  db->Read([&](SqlConnection& c) {
    for (const auto& row : c.Query("SELECT action, operator, detail FROM admin_audit ORDER BY id")) {
      actions.push_back(row.Text(0));
      EXPECT_FALSE(row.Text(1).empty());
    }
    // Ann had signed in once, hence one session. The row is still there although the account has
    // since been deleted.
    EXPECT_EQ(c.QueryOne("SELECT detail FROM admin_audit WHERE action = 'ban'")->Text(0),
              "1 sessions closed; reason: cheating");
  });
  // Only commands that succeeded are listed: the delete without --yes, the show of a deleted id
  // and the bad commands left no line.
  EXPECT_EQ(actions, (std::vector<std::string>{"show", "grant", "grant", "ban", "unban", "delete"}));
}

TEST_P(Commands, ABackupIsAWholeCopyTakenWhileTheServerWrites) {
  const auto target = (store_->dir.path() / "copy.db").string();
  // On PostgreSQL the command only refuses and names pg_dump, so the rest of the test is for
  // SQLite.
  if (GetParam() == "postgres") {
    const auto r = Run("backup", {target});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("pg_dump"), std::string::npos) << r.err;
    return;
  }
  constexpr int players = 8;
  std::atomic<bool> stop{false};
  std::array<std::atomic<int>, players> renamed{};
  std::vector<std::thread> load;
  for (int p = 0; p < players; ++p)
    load.emplace_back([&, p] {
      loadclient::Connection conn(server_->port(), "127.0.3." + std::to_string(p + 1));
      // The first name, such as "p3", has no "n" in it, so a name starting "p3n" in the copy
      // proves that a rename reached it.
      conn.Get("/afauth/register-by-id-token/?id_token=b" + std::to_string(p) + "&default_name=p" + std::to_string(p));
      for (int k = 0; !stop; ++k)
        if (conn.Post("/v1/change-user-name", "name_to_change=p" + std::to_string(p) + "n" + std::to_string(k))
                .status == 200)
          ++renamed[p];
    });
  // Each player has 20 acknowledged renames before the backup starts, so the copy must hold a
  // renamed account for each.
  for (const auto& n : renamed)
    while (n < 20) std::this_thread::yield();
  const auto r = Run("backup", {target});
  // Stop and join come before the first ASSERT: a failed one returns from the test, and destroying
  // a thread that is still joinable ends the whole process.
  stop = true;
  for (auto& t : load) t.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("integrity ok"), std::string::npos) << r.err;
  EXPECT_EQ(Run("backup", {target}).status, 2) << "an existing file is never overwritten";

  // The copy is a store of its own: a server starts on it with every player.
  test_process::ServerProcess restored(store_->dir.path(), {"--db", target, "--access-log", "none"});
  std::string why;
  ASSERT_TRUE(restored.Start(&why)) << why;
  for (int p = 0; p < players; ++p) {
    loadclient::Connection conn(restored.port());
    // An account found in the copy keeps its name; a missing one would be created as "x" and fail
    // the check below.
    const auto login = conn.Get("/afauth/register-by-id-token/?id_token=b" + std::to_string(p) + "&default_name=x");
    ASSERT_EQ(login.status, 200);
    // rfind from position 0 is a starts-with test. The number after "n" is left open, since the
    // copy may be of any moment of the load.
    EXPECT_EQ(json::parse(login.body)["username"].get<std::string>().rfind("p" + std::to_string(p) + "n", 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Commands, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
