// The request log and the state it records, in a real store, while the process that uploads or spends is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "embedded/EmbeddedService.h"
#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/network/RequestLog.h"
#include "game/support/ServerTestSupport.h"
#include "gameserver/Sql.h"
#include "testkit/ChildProcess.h"

using namespace YorlaAPI;

namespace {

/// Runs in the child: the game's own services over the store in `dir`, a proxy, and frames until `done` or 20 s.
int RunClient(const std::filesystem::path& dir, const std::string& host,
              const std::function<void(PlayerPrefsProxy&, bool& done)>& work) {
  engine::Log::SetStderr(false);
  engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir));
  engine::Platform::SetWeb(std::make_unique<engine::CurlWebRequests>(dir / "cookies.txt"));
  ApiConstants::SetApiHost(host);
  engine::Engine eng;
  YorlaAPIModel model;
  model.InitializeAPIData();
  PlayerPrefsProxy proxy(&model);
  bool done = false;
  work(proxy, done);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < end) {
    eng.Step(engine::kManualFrame);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done ? 0 : 9;
}

class KilledClient : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(false);
    ASSERT_TRUE(server_.running());
  }
  void TearDown() override {
    server_.Release();
    engine::Platform::Reset();
    engine::Log::SetStderr(true);
  }

  /// Reads the store as the next launch would (the test's own platform keeps no file open).
  template <class Fn>
  auto WithStore(Fn fn) {
    engine::SqlitePreferenceStore store(dir_.path());
    engine::Platform::SetPrefs(&store);
    auto result = fn(store);
    engine::Platform::Reset();
    return result;
  }

  /// The "use_at" of every use-heart the server received, in order.
  std::vector<std::string> Received() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests())
      if (r.path == "/v1/use-heart" && !r.form.empty()) out.push_back(r.form[0].second);
    return out;
  }

  server_test::ScratchDir dir_;
  server_test::FakeGameServer server_;
};

std::string UseAt(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "2024-05-01T12:%02d:%02d", i / 60, i % 60);
  return buf;
}

ProxyLog UseEntry(int i) {
  Form form;
  form["use_at"] = UseAt(i);
  return {RequestType::POST, "v1/use-heart", form.dump()};
}

// Killed with a request in flight, again and again: every entry reaches the server once, in order, apart from the one
// in flight at each kill, which is sent again first thing next time; none is lost.
TEST_F(KilledClient, AnUploadKilledMidwayLosesNothingAndResendsOnlyTheEntryInFlight) {
  constexpr int kEntries = 60;
  std::vector<std::string> logged;
  WithStore([&](engine::SqlitePreferenceStore&) {
    RequestLog log;
    for (int i = 0; i < kEntries; ++i) {
      std::string why;
      EXPECT_TRUE(log.Append(UseEntry(i), {}, &why)) << why;
      logged.push_back(UseAt(i));
    }
    return 0;
  });
  server_.Answer("GET", "/v1/me", {200, R"({"id":1,"username":"kim","user_state":{"heart":5}})"});

  const std::string host = server_.Host();
  auto flush = [&] {
    return RunClient(dir_.path(), host, [](PlayerPrefsProxy& p, bool& done) {
      p.FlushLog([&done](const FlushOutcome&) { done = true; });
    });
  };
  // Held at the request with this offset from the round's ping: 1 is the first entry, so it dies before any answer.
  const std::vector<size_t> holdAt = {1, 4, 2, 9, 1, 7, 3};
  size_t expectedLeft = kEntries;
  std::vector<std::string> expectedReceived;
  for (size_t round = 0; round < holdAt.size(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const size_t start = server_.Count();
    server_.HoldFrom(start + holdAt[round]);
    test_support::Child child(flush);
    ASSERT_TRUE(child.started());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.Waiting() == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(server_.Waiting(), 1) << "the upload reached the held request";
    child.Kill();
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    server_.Release();
    // Answered: holdAt - 1 entries; the one in flight stays and goes first next time.
    const size_t answered = holdAt[round] - 1;
    const size_t sentBefore = kEntries - expectedLeft;
    for (size_t i = 0; i < holdAt[round]; ++i) expectedReceived.push_back(logged[sentBefore + i]);
    expectedLeft -= answered;
    const auto pending = WithStore([](engine::SqlitePreferenceStore&) { return RequestLog().Pending(); });
    ASSERT_EQ(pending.size(), expectedLeft);
    for (size_t i = 0; i < pending.size(); ++i)
      ASSERT_EQ(pending[i], UseEntry(static_cast<int>(kEntries - expectedLeft + i)));
    EXPECT_EQ(Received(), expectedReceived);
  }
  // A last upload, undisturbed, sends the rest and empties the log.
  test_support::Child last(flush);
  EXPECT_EQ(last.Wait(), 0);
  for (size_t i = kEntries - expectedLeft; i < kEntries; ++i) expectedReceived.push_back(logged[i]);
  EXPECT_EQ(Received(), expectedReceived);
  WithStore([](engine::SqlitePreferenceStore& store) {
    EXPECT_TRUE(RequestLog().Pending().empty());
    EXPECT_EQ(store.GetString("log"), "");
    EXPECT_FALSE(store.HasKey("log_sent"));
    return 0;
  });
}

// Killed at any moment while spending items: what the store says was spent is exactly what its log records.
TEST_F(KilledClient, ASpendKilledAtAnyMomentIsInTheStateAndTheLogOrInNeither) {
  constexpr int kStock = 1000000;
  WithStore([&](engine::SqlitePreferenceStore& store) {
    store.SetString("user_state", R"({"heart":5,"shield":1000000,"booster":1000000})");
    return 0;
  });
  std::mt19937 random(7);
  for (int round = 0; round < 15; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::Child spender([&] {
      return RunClient(dir_.path(), server_.Host(), [](PlayerPrefsProxy& p, bool& done) {
        for (;;) {
          Form form;
          form["shield"] = true;
          form["booster"] = false;
          bool ok = false;
          p.MediatePostRequest<Unit>("v1/use-item", form, [&ok](bool s, auto) { ok = s; });
          if (!ok) break;
        }
        done = true;
      });
    });
    ASSERT_TRUE(spender.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 60)(random)));
    spender.Kill();
    EXPECT_EQ(spender.Wait(), 128 + SIGKILL);
    const auto [spent, logged] = WithStore([](engine::SqlitePreferenceStore&) {
      auto state = PlayerPrefsProxy::GetUserState();
      return std::pair<int, size_t>(kStock - (state ? state->shield : kStock), RequestLog().Pending().size());
    });
    EXPECT_EQ(static_cast<size_t>(spent), logged);
    if (round == 14) {
      EXPECT_GT(spent, 0) << "the spender got to spend";
    }
  }
}

// The embedded default: the same proxy and log over the game server's own service in the client's process, killed at
// random moments of its uploads, again and again. Each race start is applied once: one answered before a kill is not
// applied again when it is sent again (the service refuses a start it has taken), and none is lost.
class KilledClientOnTheEmbeddedService : public ::testing::Test {
 protected:
  static constexpr int kEntries = 40;
  static constexpr int kHearts = 200;
  static constexpr const char* kToken = "an-id-token-of-this-device-0123456789";

  template <class Fn>
  auto WithStore(Fn fn) {
    engine::SqlitePreferenceStore store(dir_.path());
    engine::Platform::SetPrefs(&store);
    auto result = fn(store);
    engine::Platform::Reset();
    return result;
  }

  void SetUp() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(false);
    engine::WallClock::Set(Start());
    // The account, made before any race it will upload, with hearts enough for all of them.
    embedded::EmbeddedService service(dir_.path());
    gameserver::HttpRequest login;
    login.method = "GET";
    login.path = "/afauth/register-by-id-token/";
    login.query = std::string("id_token=") + kToken + "&default_name=kim";
    ASSERT_EQ(service.Handle(login).status, 200);
    service.database()->Write([](gameserver::SqlConnection& c) {
      c.Exec("UPDATE accounts SET heart = ? WHERE rival = 0", {std::int64_t{kHearts}});
    });
    WithStore([&](engine::SqlitePreferenceStore&) {
      RequestLog log;
      for (int i = 0; i < kEntries; ++i) {
        std::string why;
        EXPECT_TRUE(log.Append(Entry(i), {}, &why)) << why;
      }
      return 0;
    });
  }
  void TearDown() override {
    engine::WallClock::Reset();
    engine::Platform::Reset();
    engine::Log::SetStderr(true);
  }

  static engine::WallClock::TimePoint Start() { return std::chrono::sys_days{std::chrono::year{2026} / 5 / 1}; }
  /// Race starts half a minute apart (the service takes none closer than a race lasts), in the device's UTC+9 text.
  static ProxyLog Entry(int i) {
    Form form;
    form["use_at"] = YorlaAPI::FormatTimeText(YorlaAPI::DateTime(
        std::chrono::floor<std::chrono::seconds>(Start() + std::chrono::hours(9) + std::chrono::seconds(60 + 30 * i))
            .time_since_epoch()));
    return {RequestType::POST, "v1/use-heart", form.dump()};
  }

  /// The child: signs in on the embedded service as a launch does, then uploads the log, at a time after every entry.
  int Upload() {
    engine::Log::SetStderr(false);
    engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir_.path()));
    engine::Platform::SetWeb(embedded::MakeEmbeddedServer(dir_.path()));
    engine::Engine eng;
    engine::WallClock::Set(Start() + std::chrono::seconds(60 + 30 * kEntries));
    YorlaAPIModel model;
    model.InitializeAPIData();
    PlayerPrefsProxy proxy(&model);
    bool done = false;
    engine::Platform::Web().Get(ApiConstants::ApiHost() + "/afauth/register-by-id-token/?id_token=" + kToken,
                                [&](const engine::WebResponse& r) {
                                  if (r.status != 200) std::_Exit(8);
                                  proxy.FlushLog([&done](const FlushOutcome&) { done = true; });
                                });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < end) {
      eng.Step(engine::kManualFrame);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done ? 0 : 9;
  }

  /// The service's hearts for the account, as a later launch would find them.
  std::int64_t HeartsOnTheService() {
    embedded::EmbeddedService service(dir_.path());
    std::int64_t hearts = -1;
    service.database()->Read([&](gameserver::SqlConnection& c) {
      hearts = c.QueryOne("SELECT heart FROM accounts WHERE rival = 0")->Int(0);
    });
    return hearts;
  }

  server_test::ScratchDir dir_;
};

TEST_F(KilledClientOnTheEmbeddedService, AnUploadKilledAtAnyMomentAppliesEveryEntryOnce) {
  std::mt19937 random(11);
  size_t left = kEntries;
  int killedMidway = 0;
  for (int round = 0; round < 12 && left > 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::Child child([this] { return Upload(); });
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 40)(random)));
    child.Kill();
    const int status = child.Wait();
    ASSERT_TRUE(status == 128 + SIGKILL || status == 0) << status;
    const size_t now = WithStore([](engine::SqlitePreferenceStore&) { return RequestLog().Pending().size(); });
    EXPECT_LE(now, left) << "the log never grows back";
    if (status == 128 + SIGKILL && now > 0 && now < left) ++killedMidway;
    left = now;
    // What the service took and what the log still holds add up to every entry, whenever the kill came, give or take
    // the one entry whose answer the kill cut off: the service took it and the log still holds it (it is taken once
    // all the same: the last upload below finds every entry taken exactly once).
    const std::int64_t gone = kEntries - static_cast<std::int64_t>(left), taken = kHearts - HeartsOnTheService();
    EXPECT_GE(taken, gone) << "nothing the log let go is lost";
    EXPECT_LE(taken, gone + 1) << "at most the entry in flight is both taken and held";
  }
  EXPECT_GT(killedMidway, 0) << "some kill came in the middle of an upload";
  test_support::Child last([this] { return Upload(); });
  EXPECT_EQ(last.Wait(), 0);
  EXPECT_EQ(HeartsOnTheService(), kHearts - kEntries);
  WithStore([](engine::SqlitePreferenceStore&) {
    EXPECT_TRUE(RequestLog().Pending().empty());
    return 0;
  });
}

}  // namespace
