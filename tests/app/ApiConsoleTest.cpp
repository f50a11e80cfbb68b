/*
 * Runs API console commands through RunApiConsole and checks the exit status, the JSON on the
 * output stream, the error line and the requests that reached a fake game server. Each Console
 * call has streams and options of its own, so what one command leaves for the next has to pass
 * through the prefs folder. WithStore opens that same folder directly, to prepare a state or to
 * inspect it. Two tests put the console in a forked child, one to act as another user and one to
 * be killed in the middle of an upload.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ApiConsole.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/network/RequestLog.h"
#include "game/support/ServerTestSupport.h"
#include "testkit/ChildProcess.h"

using namespace YorlaAPI;
using nlohmann::json;

namespace {

/// The console runs an engine of its own, so these tests have none.
class ApiConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderr(false);
    // The credential store the console picks: the file, as on a machine without a keyring.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) bus_ = bus;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // The stderr switch, the API host and the environment variable belong to the whole process, so
  // they are put back for the tests that run after this one.
  void TearDown() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(true);
    ApiConstants::SetApiHost(ApiConstants::defaultApiHost);
    if (bus_) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->c_str(), 1);
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
    // Parses without exceptions: output that is not JSON gives a discarded value, for which
    // is_object() is false.
    json answer() const { return json::parse(out, nullptr, false); }
  };

  // Runs one command to its end. The options hold pointers to the local streams, so nothing may
  // use them after the return. The fake server's address is passed even with `pseudo`, which lets
  // a test prove that the pseudo server sends it nothing.
  Run Console(std::vector<std::string> args, bool pseudo = false, double timeout = 10, const std::string& input = "") {
    std::ostringstream out, err;
    std::istringstream in(input);
    ApiConsoleOptions o;
    o.in = &in;
    o.apiHost = server_.Host();
    o.pseudo = pseudo;
    o.prefsDir = dir_.path().string();
    o.timeoutSeconds = timeout;
    o.out = &out;
    o.err = &err;
    const int status = RunApiConsole(args, o);
    return {status, out.str(), err.str()};
  }

  /// Writes the store of the prefs folder directly, as an earlier run would have.
  template <class Fn>
  void WithStore(Fn fn) {
    // The platform is given a pointer to this local store, so the Reset after `fn` has to come
    // before the store goes out of scope.
    engine::SqlitePreferenceStore store(dir_.path());
    engine::Platform::SetPrefs(&store);
    fn(store);
    engine::Platform::Reset();
  }

  server_test::ScratchDir dir_;
  server_test::FakeGameServer server_;
  engine::CaptureSink log_;
  // Empty when the variable was not set, in which case TearDown leaves it unset.
  std::optional<std::string> bus_;
};

TEST_F(ApiConsole, BadArgumentsExitWithTwoAndOneLine) {
  // Covers no command, an unknown one, too few and too many arguments, and values of the wrong
  // kind or range; 9999999999, for one, does not fit in 32 bits.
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
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(r.err.rfind("yorla api: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The refused command line held a token, and the error message must not repeat it.
    EXPECT_EQ(r.err.find("Zq9SecretToken"), std::string::npos);
  }
  EXPECT_EQ(Console({"flush-log"}, true).status, 2) << "the pseudo server keeps no log";
  // Bad arguments have to be caught before any request is made.
  EXPECT_EQ(server_.Count(), 0u);
}

TEST_F(ApiConsole, PseudoServerAnswersOnTheDummyAccount) {
  Run r = Console({"use-heart"}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  json a = r.answer();
  ASSERT_TRUE(a.is_object()) << r.out;
  // Compared as raw text, because parsing would hide the spacing and the order of the keys.
  EXPECT_EQ(r.out.rfind("{\"success\": true, \"result\": {", 0), 0u) << r.out;
  EXPECT_EQ(a["result"]["heart"], 4);

  r = Console({"purchase-item", "42"}, true);
  // A refused purchase is still answered in JSON on the output; only the status and "success" tell
  // it from a good one.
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
  server_.Answer("GET", "/afauth/register-by-id-token/", {200, R"({"id":8,"username":"kim"})"});
  // This state of two hearts becomes the device copy when get-user-info runs, and the later
  // commands count from it.
  server_.Answer(
      "GET", "/v1/me",
      {200, R"({"id":8,"username":"kim","user_state":{"heart":2,"heart_filled_at":"2024-05-01T12:00:00"}})"});

  // The name typed here differs from the "kim" in the server's answers, so the username checked
  // below must have come from the server.
  Run r = Console({"login-by-id-token", "Kim & co", token});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Console({"get-user-info"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"]["username"], "kim");
  ASSERT_EQ(server_.Count(), 2u);
  EXPECT_EQ(server_.Requests()[1].cookie, "session=abc123") << "the login's session goes with the next command";

  r = Console({"use-heart"});  // answered from the device copy
  ASSERT_EQ(r.status, 0) << r.err;
  // One of the two hearts is spent, and the request count stays at 2 because the change is only
  // logged for a later upload.
  EXPECT_EQ(r.answer()["result"]["heart"], 1);
  EXPECT_EQ(server_.Count(), 2u);
  r = Console({"use-item", "true", "false"});
  EXPECT_EQ(r.status, 1) << "no shield held";

  r = Console({"show-log"});
  ASSERT_EQ(r.status, 0);
  // One entry, for use-heart: the use-item that failed must not be logged.
  ASSERT_EQ(r.answer()["result"]["list"].size(), 1u);
  EXPECT_EQ(r.answer()["result"]["list"][0]["url"], "v1/use-heart");

  r = Console({"flush-log"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"],
            json::parse(R"({"reached_server": true, "total": 1, "uploaded": 1, "refused": 0, "left": 0})"));
  // Skips the two requests made by the login and get-user-info. What remains is the flush: a ping,
  // the logged entry, then a fresh read of the user.
  const auto lines = server_.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"GET /ping", "POST /v1/use-heart", "GET /v1/me"}));
  EXPECT_EQ(Console({"show-log"}).answer()["result"]["list"].size(), 0u);

  // The token lives only in the credentials file of the prefs directory.
  std::ifstream credentials(dir_.path() / "credentials.json");
  std::stringstream kept;
  kept << credentials.rdbuf();
  EXPECT_NE(kept.str().find(token), std::string::npos);
  // The token was an argument of the login, so no captured log line may contain it.
  for (const auto& line : log_.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(ApiConsole, NoAnswerInTimeOrAFailureWithoutAnAnswerExitsWithOne) {
  // The server keeps this request unanswered, so only the half-second time-out can end the
  // command.
  server_.Hold("GET", "/v1/top-100");
  Run r = Console({"get-leaderboard"}, false, 0.5);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.answer()["success"], false);
  EXPECT_NE(r.err.find("no answer within"), std::string::npos) << r.err;
  server_.Release();

  server_.Answer("POST", "/v1/claim-tutorial-reward", {500, "{}"});
  // The limit of 3 seconds lies well under the 10 that Console allows by default, so passing means
  // the 500 itself ended the command.
  const auto start = std::chrono::steady_clock::now();
  r = Console({"claim-tutorial-reward"});
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "not left waiting for the time-out";
}

TEST_F(ApiConsole, TheTokenCanComeFromStandardInputSoNoProcessListShowsIt) {
  const std::string token = "Zq9TokenReadFromStandardIn1";
  server_.Answer("GET", "/afauth/register-by-id-token/", {200, R"({"id":8,"username":"kim"})"});
  // A "-" in place of the token makes the console read it from the input.
  Run r = Console({"login-by-id-token", "kim", "-"}, false, 10, token + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(server_.Count(), 1u);
  // An exact match, which also shows that the newline after the token was dropped.
  EXPECT_EQ(server_.Requests()[0].target, "/afauth/register-by-id-token/?id_token=" + token + "&default_name=kim");
  std::ifstream credentials(dir_.path() / "credentials.json");
  std::stringstream kept;
  kept << credentials.rdbuf();
  EXPECT_EQ(json::parse(kept.str())["idtoken"], token) << "kept where the game keeps it";

  // Nothing at all, an empty line and 70000 characters are each refused as bad arguments, and the
  // request count below stays at 1.
  for (const std::string& input : {std::string(), std::string("\n"), std::string(70000, 'z')}) {
    r = Console({"login-by-id-token", "kim", "-"}, false, 10, input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(server_.Count(), 1u);
}

TEST_F(ApiConsole, ALoginTestUserThatTheServerRefusesIsAFailure) {
  // The body is the same one that succeeds further down, so the HTTP status alone must decide the
  // outcome.
  for (int status : {403, 500}) {
    SCOPED_TRACE(status);
    server_.Answer("GET", "/afauth/register-by-id-token/", {status, R"({"id":77,"username":"test"})"});
    const Run r = Console({"login-test-user"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.answer()["success"], false);
  }
  server_.Answer("GET", "/afauth/register-by-id-token/", {200, R"({"id":77,"username":"test"})"});
  const Run ok = Console({"login-test-user"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.answer()["result"]["id"], 77);
}

TEST_F(ApiConsole, APrefsFolderThatCannotBeTrustedIsRefusedWithStatusTwo) {
  ::chmod(dir_.path().c_str(), 0777);
  const Run r = Console({"use-heart"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "yorla api: the prefs folder cannot be used: " + dir_.path().string() +
                       " may be written by other users (mode 0777)\n");
  // The refusal has to come before the store is opened, or a database would have been created in
  // the folder.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "prefs.db"));
  ::chmod(dir_.path().c_str(), 0700);
}

TEST_F(ApiConsole, AUseHeartOnAReadOnlyStoreFailsAndSpendsNothing) {
  const std::string state = R"({"heart":3,"heart_filled_at":"2024-05-01T12:00:00"})";
  WithStore([&](engine::PreferenceStore& store) { store.SetString("user_state", state); });
  // Read-only to the user who runs the console: root runs it as another user, who owns the folder.
  if (::geteuid() == 0) {
    // Root is not held back by permission bits, so mode 0400 would not stop it from writing. The
    // files and then the folder go to the user the child will become.
    for (auto& e : std::filesystem::directory_iterator(dir_.path()))
      ASSERT_EQ(::chown(e.path().c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
    ASSERT_EQ(::chown(dir_.path().c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
  }
  ::chmod((dir_.path() / "prefs.db").c_str(), 0400);
  // Expectations that fail in the child would not reach this process, so each outcome is turned
  // into an exit status of its own. The child also reads its own copy of log_, which is why the
  // log lines are searched in there.
  const int status = test_support::RunAsOtherUser([&] {
    const Run r = Console({"use-heart"});
    if (r.status != 1) return 20 + r.status;
    if (r.answer()["success"] != false) return 30;
    for (const auto& line : log_.Texts())
      if (line.rfind("PlayerPrefsProxy :: POST v1/use-heart could not be kept (", 0) == 0) return 0;
    return 40;
  });
  EXPECT_EQ(status, 0) << "20 + the exit status, 30: reported success, 40: no line says why";
  if (::geteuid() == 0) {
    for (auto& e : std::filesystem::directory_iterator(dir_.path())) ::chown(e.path().c_str(), 0, 0);
    ::chown(dir_.path().c_str(), 0, 0);
  }
  ::chmod((dir_.path() / "prefs.db").c_str(), 0600);
  // Read back here from the file: the hearts must be unchanged and no log entry written, since one
  // without the other would leave the device copy and the upload log in disagreement.
  WithStore([&](engine::PreferenceStore& store) {
    EXPECT_EQ(store.GetString("user_state"), state);
    EXPECT_FALSE(store.HasKey("log"));
  });
}

// `yorla api flush-log` killed while the server holds an entry, round after round: nothing is lost.
TEST_F(ApiConsole, AFlushLogKilledMidUploadLeavesTheUnansweredEntriesInOrder) {
  constexpr int kEntries = 30;
  std::vector<ProxyLog> logged;
  WithStore([&](engine::PreferenceStore&) {
    RequestLog log;
    for (int i = 0; i < kEntries; ++i) {
      Form form;
      // The entries differ only in their seconds, padded to two digits from 00 to 29, so any loss
      // or change of order shows up in the comparison below.
      form["use_at"] = "2024-05-01T12:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      logged.push_back({RequestType::POST, "v1/use-heart", form.dump()});
      ASSERT_TRUE(log.Append(logged.back(), {}, nullptr));
    }
  });
  size_t answered = 0;
  // Each flush starts with a ping, which uses up one of the holdAt requests let through. So 3, 1
  // and 6 leave 2, 0 and 5 entries answered, and the list shrinks from 30 to 28, 28 and 23.
  for (size_t holdAt : {3u, 1u, 6u}) {
    SCOPED_TRACE(holdAt);
    server_.HoldFrom(server_.Count() + holdAt);
    // Only the console runs in the child; the fake server stays in this process and survives the
    // kill.
    test_support::Child console([&] { return Console({"flush-log"}).status; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the server really holds a request, so that the kill lands during an upload and
    // not before it. The deadline keeps a console that never connects from hanging the test.
    while (server_.Waiting() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server_.Waiting(), 1);
    console.Kill();
    // Kill only sends the signal; the child must be gone before the next command opens the same
    // store.
    console.Wait();
    server_.Release();
    // The held entry does not count: it got no answer, so it must still head the list.
    answered += holdAt - 1;
    const Run shown = Console({"show-log"});
    const auto list = shown.answer()["result"]["list"];
    ASSERT_EQ(list.size(), kEntries - answered);
    // Compares from the first unanswered entry on, which checks both that nothing is missing and
    // that the order has held.
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]["formAsJson"], logged[answered + i].formAsJson);
  }
  // With nothing held back any more, one flush must upload the remaining 23 entries and leave the
  // log empty.
  const Run r = Console({"flush-log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.answer()["result"]["uploaded"], static_cast<int>(kEntries - answered));
  EXPECT_EQ(Console({"show-log"}).answer()["result"]["list"].size(), 0u);
}

}  // namespace
