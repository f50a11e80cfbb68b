// The request log and the state it records, in a real store, while the process that uploads or spends is killed.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "embedded/EmbeddedService.h"
#include "engine/object/Asset.h"
#include "engine/platform/CurlWebRequests.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/network/RequestLog.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/support/ServerTestSupport.h"
#include "gameserver/Sql.h"
#include "testkit/ChildProcess.h"

using namespace YorlaAPI;

namespace {

/// Reads the store in `dir` as the next launch would (the test's own platform keeps no file open).
template <class Fn>
auto WithStoreIn(const std::filesystem::path& dir, Fn fn) {
  engine::SqlitePreferenceStore store(dir);
  engine::Platform::SetPrefs(&store);
  auto result = fn(store);
  engine::Platform::Reset();
  return result;
}

/// The game's web, dying at once (as a kill would) when the `dieAt`-th answer to a request whose URL holds `path`
/// comes: the service has taken it, the game never notes it.
class DyingWeb final : public engine::WebRequests {
 public:
  static constexpr int kDied = 7;
  DyingWeb(std::unique_ptr<engine::WebRequests> inner, std::string path, int dieAt)
      : inner_(std::move(inner)), path_(std::move(path)), dieAt_(dieAt) {}
  void Get(const std::string& url, engine::WebCallback callback) override {
    inner_->Get(url, Dying(url, std::move(callback)));
  }
  void PostForm(const std::string& url, const engine::FormFields& fields, engine::WebCallback callback) override {
    inner_->PostForm(url, fields, Dying(url, std::move(callback)));
  }
  void Poll() override { inner_->Poll(); }
  int InFlight() const override { return inner_->InFlight(); }

 private:
  engine::WebCallback Dying(const std::string& url, engine::WebCallback callback) {
    return [this, watched = url.find(path_) != std::string::npos, callback](const engine::WebResponse& r) {
      if (watched && ++answers_ == dieAt_) std::_Exit(kDied);
      callback(r);
    };
  }
  std::unique_ptr<engine::WebRequests> inner_;
  std::string path_;
  int dieAt_;
  int answers_ = 0;
};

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

  template <class Fn>
  auto WithStore(Fn fn) {
    return WithStoreIn(dir_.path(), fn);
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

/// The device's sign-in with `token`, straight to the embedded service, as a launch's first request makes it.
gameserver::HttpResponse SignInOn(embedded::EmbeddedService& service, const std::string& token) {
  gameserver::HttpRequest login;
  login.method = "GET";
  login.path = "/afauth/register-by-id-token/";
  login.query = "id_token=" + token + "&default_name=kim";
  return service.Handle(login);
}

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
// random moments of its uploads, again and again. Each race start and each item use is applied once: one answered
// before a kill is answered as the first time when it is sent again (it carries its name), and none is lost.
class KilledClientOnTheEmbeddedService : public ::testing::Test {
 protected:
  static constexpr int kEntries = 40;
  static constexpr int kHearts = 200;
  static constexpr const char* kToken = "an-id-token-of-this-device-0123456789";

  template <class Fn>
  auto WithStore(Fn fn) {
    return WithStoreIn(dir_.path(), fn);
  }

  void SetUp() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(false);
    engine::WallClock::Set(Start());
    // The account, made before any race it will upload, with hearts enough for all of them.
    embedded::EmbeddedService service(dir_.path());
    ASSERT_EQ(SignInOn(service, kToken).status, 200);
    service.database()->Write([](gameserver::SqlConnection& c) {
      c.Exec("UPDATE accounts SET heart = ?, shield = ? WHERE rival = 0",
             {std::int64_t{kHearts}, std::int64_t{kHearts}});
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
  /// Race starts half a minute apart (the service takes none closer than a race lasts), in the device's UTC+9 text,
  /// each after a shield spent; named as the proxy names what it answers.
  static ProxyLog Entry(int i) {
    if (i % 2 == 1) return WithRequestId({RequestType::POST, "v1/use-item", R"({"shield":true,"booster":false})"});
    Form form;
    form["use_at"] = YorlaAPI::FormatTimeText(YorlaAPI::DateTime(
        std::chrono::floor<std::chrono::seconds>(Start() + std::chrono::hours(9) + std::chrono::seconds(60 + 30 * i))
            .time_since_epoch()));
    return WithRequestId({RequestType::POST, "v1/use-heart", form.dump()});
  }

  /// The child: signs in on the embedded service as a launch does, then uploads the log, at a time after every entry;
  /// with `dieAt`, it dies when that answer comes.
  int Upload(int dieAt = 0) {
    engine::Log::SetStderr(false);
    engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir_.path()));
    engine::Platform::SetWeb(std::make_unique<DyingWeb>(embedded::MakeEmbeddedServer(dir_.path()), "/v1/use-", dieAt));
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

  /// What the service spent of the account's hearts and shields, as a later launch would find it.
  std::int64_t SpentOnTheService() {
    embedded::EmbeddedService service(dir_.path());
    std::int64_t left = -1;
    service.database()->Read([&](gameserver::SqlConnection& c) {
      left = c.QueryOne("SELECT heart + shield FROM accounts WHERE rival = 0")->Int(0);
    });
    return 2 * kHearts - left;
  }

  server_test::ScratchDir dir_;
};

TEST_F(KilledClientOnTheEmbeddedService, AnUploadKilledAtAnyMomentAppliesEveryEntryOnce) {
  std::mt19937 random(11);
  size_t left = kEntries;
  int killedMidway = 0;
  for (int round = 0; round < 16 && left > 0; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every other round dies just after an answer the game never notes; the others are killed at any moment.
    const int dieAt = round % 2 == 0 ? std::uniform_int_distribution<int>(1, 4)(random) : 0;
    test_support::Child child([this, dieAt] { return Upload(dieAt); });
    ASSERT_TRUE(child.started());
    if (dieAt == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 40)(random)));
      child.Kill();
    }
    const int status = child.Wait();
    ASSERT_TRUE(status == 128 + SIGKILL || status == DyingWeb::kDied || status == 0) << status;
    const size_t now = WithStore([](engine::SqlitePreferenceStore&) { return RequestLog().Pending().size(); });
    EXPECT_LE(now, left) << "the log never grows back";
    if (status != 0 && now > 0 && now < left) ++killedMidway;
    left = now;
    // Never counted twice, never lost: the entry in flight at a kill may have been taken without its answer heard.
    const std::int64_t spent = SpentOnTheService();
    EXPECT_LE(spent, kEntries);
    EXPECT_GE(spent + static_cast<std::int64_t>(left), kEntries);
  }
  EXPECT_GT(killedMidway, 0) << "some kill came in the middle of an upload";
  test_support::Child last([this] { return Upload(); });
  EXPECT_EQ(last.Wait(), 0);
  EXPECT_EQ(SpentOnTheService(), kEntries);
  WithStore([](engine::SqlitePreferenceStore&) {
    EXPECT_TRUE(RequestLog().Pending().empty());
    return 0;
  });
}

// A player who quits one frame after Next: the race's result waits in the log, reaches the server when the next
// launch gets home, and counts once, though a launch that died just after the server took it sends it again.
class QuitAfterNext : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "an-id-token-of-the-player-who-quits-01";

  void SetUp() override {
    engine::Platform::Reset();
    engine::Log::SetStderr(false);
    engine::WallClock::Set(Start());
    // The account, and the race's start as the launch's upload gave it to the service.
    embedded::EmbeddedService service(dir_.path());
    const gameserver::HttpResponse signedIn = SignInOn(service, kToken);
    ASSERT_EQ(signedIn.status, 200);
    gameserver::HttpRequest start;
    start.method = "POST";
    start.path = "/v1/use-heart";
    for (const auto& [name, value] : signedIn.headers)
      if (name == "Set-Cookie") start.headers.emplace_back("Cookie", value.substr(0, value.find(';')));
    start.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    start.body =
        "use_at=" +
        YorlaAPI::FormatTimeText(YorlaAPI::DateTime(
            std::chrono::floor<std::chrono::seconds>(Start() + std::chrono::hours(9) + std::chrono::seconds(30))
                .time_since_epoch()));
    engine::WallClock::Set(Start() + std::chrono::seconds(60));
    const gameserver::HttpResponse started = service.Handle(start);
    ASSERT_EQ(started.status, 200) << started.body;
  }
  void TearDown() override {
    engine::WallClock::Reset();
    engine::Platform::Reset();
    engine::Log::SetStderr(true);
  }
  static engine::WallClock::TimePoint Start() { return std::chrono::sys_days{std::chrono::year{2026} / 6 / 1}; }

  /// The child: a launch of the game's network manager on the embedded default, signed in. With `quitAfter` (frames)
  /// it sends the race's result (first place) and is gone that many frames later; otherwise it goes home and waits
  /// for the upload there, and exits with 10 + the standing its model then shows. With `dieOnResult`, it dies when
  /// the result is answered.
  int Launch(std::optional<int> quitAfter, bool dieOnResult = false) {
    engine::Log::SetStderr(false);
    engine::Platform::SetPrefs(std::make_unique<engine::SqlitePreferenceStore>(dir_.path()));
    engine::Platform::SetWeb(
        std::make_unique<DyingWeb>(embedded::MakeEmbeddedServer(dir_.path()), "/v1/tier-update", dieOnResult ? 1 : 0));
    engine::Engine eng;
    engine::WallClock::Set(Start() + std::chrono::minutes(3));
    auto* model = engine::AssetDatabase::Instance().Create<YorlaAPIModel>("server/test_model");
    engine::Scene* scene = eng.scenes().CreateScene("Core");
    engine::Node* root = scene->CreateRoot("Game");
    auto* fsm = root->AddComponent<FiniteStateMachine>();
    auto* loading = root->CreateChild("Loading")->AddComponent<State>();
    loading->stateName = "Loading";
    auto* lobby = root->CreateChild("Lobby")->AddComponent<State>();
    lobby->stateName = "Lobby";
    fsm->stateList = {loading, lobby};
    auto* home = loading->node().AddComponent<SimpleTransition>();
    home->targetState = lobby;
    loading->transitions.push_back(home);
    fsm->initializeOnStart = true;
    auto* m = scene->CreateRoot("Net")->AddComponent<YorlaAPINetworkManager>();
    m->aPIModel = model;
    m->gameFSM = fsm;
    eng.RunFrames(1);
    bool signedIn = false;
    m->LoginByIdToken("kim", kToken, [&](bool ok, std::shared_ptr<User>) { signedIn = ok; });
    const auto pump = [&](const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done() && std::chrono::steady_clock::now() < end) eng.Step(engine::kManualFrame);
      return done();
    };
    if (!pump([&] { return signedIn; })) return 8;
    if (quitAfter) {
      auto firstPlace = std::make_shared<UserTier>();
      firstPlace->tier = 1;
      m->UpdateTier(firstPlace, 0, false, nullptr);
      for (int frame = 0; frame < *quitAfter; ++frame) eng.Step(engine::kManualFrame);
      std::_Exit(0);
    }
    loading->MakeTransition(0);
    if (!pump([&] { return !m->proxy()->Uploading(); })) return 9;
    const auto tier = model->userTier->Value();
    return tier ? 10 + tier->tier : 6;
  }

  std::int64_t StandingOnTheService() {
    embedded::EmbeddedService service(dir_.path());
    std::int64_t tier = -1;
    service.database()->Read(
        [&](gameserver::SqlConnection& c) { tier = c.QueryOne("SELECT tier FROM accounts WHERE rival = 0")->Int(0); });
    return tier;
  }
  template <class Fn>
  auto WithStore(Fn fn) {
    return WithStoreIn(dir_.path(), fn);
  }

  /// Quits `frames` frames after Next; the next launches must find the result.
  void QuitThenRelaunch(int frames) {
    EXPECT_EQ(test_support::Child([this, frames] { return Launch(frames); }).Wait(), 0);
    const auto kept = WithStore([](engine::SqlitePreferenceStore&) { return RequestLog().Pending(); });
    ASSERT_EQ(kept.size(), 1u) << "kept until answered";
    EXPECT_EQ(kept[0].url, "v1/tier-update");
    EXPECT_FALSE(RequestIdOf(kept[0]).empty());

    // The next launch gets home and sends it, but dies as the answer comes: the service has the result, the log too.
    EXPECT_EQ(test_support::Child([this] { return Launch(std::nullopt, true); }).Wait(), DyingWeb::kDied);
    const std::int64_t standing = StandingOnTheService();
    EXPECT_GT(standing, 0) << "first place raised the standing";
    EXPECT_EQ(WithStore([](engine::SqlitePreferenceStore&) { return RequestLog().PendingCount(); }), 1u);

    // The one after sends it again: answered as the first time, counted once, and shown.
    EXPECT_EQ(test_support::Child([this] { return Launch(std::nullopt); }).Wait(), 10 + standing);
    EXPECT_EQ(StandingOnTheService(), standing);
    WithStore([](engine::SqlitePreferenceStore& store) {
      EXPECT_EQ(RequestLog().PendingCount(), 0u);
      EXPECT_FALSE(store.HasKey(RequestLog::kRefusedKey)) << "the repeat is no refusal";
      return 0;
    });
  }

  server_test::ScratchDir dir_;
};

TEST_F(QuitAfterNext, KilledAtNextTheResultReachesTheServerAtTheNextLaunchAndCountsOnce) { QuitThenRelaunch(0); }

TEST_F(QuitAfterNext, QuitAFrameAfterNextTheResultReachesTheServerAtTheNextLaunchAndCountsOnce) { QuitThenRelaunch(1); }

}  // namespace
