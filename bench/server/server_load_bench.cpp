// Load on loopback: many players, each on a kept-alive connection from an address of its own, playing the game's
// mix (sign-in, race start, tier update, leaderboard) as fast as answers come, for a bounded time and count, on
// SQLite and on PostgreSQL (a cluster of its own, fsync on). In turn with the mix, the same server answers a
// constant (/ping) to as many clients: the ceiling of whatever HTTP layer the server has, which the mix is reported
// against. The players join a ladder of other accounts, as on a live server, and the server's clock runs fast so
// that their races are as far apart as real races. Then each operation of the mix alone, and last, the
// leaderboard's cost with 10k and 1M accounts after 1M standing changes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "engine/platform/WebRequests.h"
#include "game/rules/RaceRecording.h"
#include "gameserver/AccountStore.h"
#include "gameserver/Form.h"
#include "gameserver/GameServer.h"
#include "gameserver/GameService.h"
#include "gameserver/LeaderboardStore.h"
#include "gameserver/PostgresDatabase.h"
#include "gameserver/RaceVerifier.h"
#include "gameserver/Sql.h"
#include "testkit/LoadClient.h"
#include "testkit/PgCluster.h"
#include "testkit/TempDir.h"

namespace {
using namespace gameserver;
using Steady = std::chrono::steady_clock;

/// Each round: a phase of the constant answer, then one of the game's mix, each this long (or this many requests).
constexpr auto phaseTime = std::chrono::milliseconds(1500);
constexpr int rounds = 3;
constexpr long maxRequests = 400000;
/// The accounts already on the ladder when the players come.
constexpr std::int64_t ladder = 100000;

/// The server's clock at a second a microsecond: a player's next race, a few requests later, is minutes after the
/// last on that clock, as real races are.
class FastClock : public ServerClock {
 public:
  YorlaAPI::DateTime Now() const override {
    const auto real = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start_);
    return begin_ + std::chrono::seconds(real.count());
  }

 private:
  Steady::time_point start_ = Steady::now();
  YorlaAPI::DateTime begin_ = SystemClock().Now();
};

/// CPU time of the whole process (the server and its clients) so far. On a machine that others load, what a
/// request costs in CPU varies far less than how many requests a second it gets.
std::chrono::microseconds ProcessCpu() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const auto micros = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return micros(use.ru_utime) + micros(use.ru_stime);
}

/// The store of one benchmark: a SQLite file, or PostgreSQL started once for the whole program.
std::string StoreUrl(const std::string& kind, const test_support::TempDir& dir, std::string* skip) {
  if (kind != "postgres") return (dir.path() / "bench.db").string();
  static test_pg::PgCluster cluster;
  static std::string failure;
  static bool started = false;
  if (!started && failure.empty()) started = cluster.Start(true, &failure);
  if (!started) {
    *skip = failure;
    return {};
  }
  static int n = 0;
  const std::string schema = "bench" + std::to_string(n++);
  std::unique_ptr<Database> admin = std::make_unique<PostgresDatabase>(cluster.Url(), 1);
  admin->Write([&](SqlConnection& c) { c.Exec("CREATE SCHEMA " + schema); });
  return cluster.Url(schema);
}

bool ChooseStore(benchmark::State& state, const std::string& kind, const test_support::TempDir& dir,
                 ServerOptions* options) {
  std::string skip;
  options->db = StoreUrl(kind, dir, &skip);
  if (!options->db.empty()) return true;
  state.SkipWithError(("PostgreSQL unavailable: " + skip).c_str());
  return false;
}

/// `players` accounts spread like a ladder (most low, few at the top), with their counts per standing.
void AddLadder(Database& db, std::int64_t players) {
  db.Write([&](SqlConnection& c) {
    const std::string standing = "(CASE WHEN n % 10 < 7 THEN n % 45 ELSE 45 END)";
    const std::string rating = "(CASE WHEN n % 10 < 7 THEN 0 ELSE (n * 7919) % 4000 / 5 * 5 END)";
    const std::string series =
        db.Dialect() == "sqlite"
            ? "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?) SELECT n FROM s"
            : "SELECT generate_series(1, ?::bigint) AS n";
    c.Exec(
        "INSERT INTO accounts (token_hash, username, name_key, created_at, heart, gold, pearl, shield, booster, "
        "ad_refills, ad_refill_day, heart_filled_at, ad_removed, heart_free_until, done_tutorial, tier, rating, "
        "best_tier, last_use_at, race_pending, score) "
        "SELECT 'h' || n, 'p' || n, 'p' || n, '', 5, 0, 0, 0, 0, 0, '', '', 0, '', 1, " +
            standing + ", " + rating + ", 0, '', 0, " + standing + " * 4294967296 + " + rating + " FROM (" + series +
            ") AS numbers",
        {players});
    LeaderboardStore(db.CountShards()).Recount(c);
  });
}

/// On one server, rounds of two phases in turn: every client asks /ping (the HTTP layer answering a constant),
/// then every client plays the game's mix. Taking them in turn, a round apart, keeps the ratio of the two true when
/// the machine's speed drifts; each round's ratio is taken and the median reported.
/// `range(1)` 0: the mix as it was; 1: every race also sends its record (POST v1/race-record) before its tier
/// update, as the game does, kept unverified (--verify-races off); 2: the same records replayed (enforce), far more
/// than the verifier's two workers can judge, so its queue stays full: 2 against 1 is what a backlog costs the API.
void ServerLoad(benchmark::State& state, const std::string& kind) {
  const int clients = static_cast<int>(state.range(0));
  const bool records = state.range(1) != 0;
  test_support::TempDir dir("yorla-bench");
  ServerOptions options;
  if (!ChooseStore(state, kind, dir, &options)) return;
  options.port = 0;
  options.accessLog = "";
  // Capacity is measured here: both rate limits are off (they are tested on their own).
  options.ratePerAddress = 0;
  options.ratePerAccount = 0;
  options.threads = clients + 8;
  // PostgreSQL commits wait for the log's flush, and commits in flight share one: a connection per client keeps
  // them in flight (sized as a deployment for this many clients would be). SQLite writes through one connection.
  options.dbConnections = kind == "postgres" ? clients : 16;
  options.sessionDays = 3650;  // some minutes on the fast clock
  options.verifyRaces = state.range(1) == 2 ? "enforce" : "off";
  RaceRecording race;
  race.game = gameserver::VerifierVersion(gameserver::BesideThisProgram("yorla"));
  race.seed = 7;
  for (int frame = 0; frame < 3000; frame += 45) race.toggles.push_back(frame);
  const std::string recordForm = "record=" + engine::PercentEncode(race.ToText());
  if (records && race.game.empty()) {
    state.SkipWithError("no game binary beside the benchmark to replay records with");
    return;
  }
  FastClock clock;
  GameServer server(options, clock);
  AddLadder(server.database(), ladder);
  const int port = server.Start();

  // Each client's connection, signed-in path and places, kept across the rounds.
  struct Player {
    std::unique_ptr<loadclient::Connection> conn;
    std::string signIn;
    std::mt19937 places;
  };
  std::vector<Player> players(static_cast<std::size_t>(clients));
  for (int i = 0; i < clients; ++i) {
    Player& p = players[static_cast<std::size_t>(i)];
    p.conn = std::make_unique<loadclient::Connection>(
        port, "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250));
    p.signIn = "/afauth/register-by-id-token/?id_token=bench-" + kind + "-" + std::to_string(i) + "-" +
               std::to_string(clients) + "&default_name=B" + std::to_string(i);
    p.places.seed(static_cast<unsigned>(i));
    const auto login = p.conn->Get(p.signIn);
    const auto id = std::strtoll(login.body.c_str() + login.body.find("\"id\":") + 5, nullptr, 10);
    // A free period that never ends: every race start is accepted, so every tier update is one too.
    server.database().Write([&](SqlConnection& c) {
      c.Exec(
          "UPDATE accounts SET heart_free_until = '9999-12-31T00:00:00', free_from = '2000-01-01T00:00:00', "
          "free_until = '9999-12-31T00:00:00' WHERE id = ?",
          {std::int64_t{id}});
    });
  }

  struct Phase {
    double rate = 0;
    double cpuMicrosPerRequest = 0;
    std::vector<std::int64_t> latencies;
    long failures = 0;
  };
  const auto run = [&](bool mix) {
    std::atomic<long> issued{0}, failures{0};
    std::vector<std::vector<std::int64_t>> latencies(players.size());
    std::vector<std::thread> threads;
    const auto start = Steady::now();
    const auto cpuStart = ProcessCpu();
    const auto end = start + phaseTime;
    for (std::size_t i = 0; i < players.size(); ++i) {
      threads.emplace_back([&, i] {
        Player& p = players[i];
        auto& mine = latencies[i];
        const auto timed = [&](auto&& request) {
          const auto t0 = Steady::now();
          const loadclient::Response r = request();
          mine.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - t0).count());
          if (r.status == 0 || r.status >= 400) ++failures;
        };
        if (!mix) {
          while (Steady::now() < end && issued.fetch_add(1) < maxRequests) timed([&] { return p.conn->Get("/ping"); });
          return;
        }
        while (Steady::now() < end && issued.fetch_add(records ? 5 : 4) < maxRequests) {
          timed([&] { return p.conn->Get(p.signIn); });
          const std::string useAt = YorlaAPI::FormatTimeText(clock.Now());
          timed([&] { return p.conn->Post("/v1/use-heart", "use_at=" + engine::PercentEncode(useAt)); });
          // Places as in a field of equals: the standing wanders and stays in the body of the ladder.
          const std::string place = std::to_string(p.places() % 10);
          if (records) timed([&] { return p.conn->Post("/v1/race-record", recordForm + "&ranking=" + place); });
          timed([&] {
            return p.conn->Post("/v1/tier-update", "target_tier=0&target_rating=0&ranking=" + place + "&watched_ad=0");
          });
          timed([&] { return p.conn->Get("/v1/top-100"); });
        }
      });
    }
    for (auto& t : threads) t.join();
    Phase phase;
    for (auto& l : latencies) phase.latencies.insert(phase.latencies.end(), l.begin(), l.end());
    phase.rate =
        static_cast<double>(phase.latencies.size()) / std::chrono::duration<double>(Steady::now() - start).count();
    phase.cpuMicrosPerRequest = static_cast<double>((ProcessCpu() - cpuStart).count()) /
                                static_cast<double>(std::max<std::size_t>(1, phase.latencies.size()));
    phase.failures = failures;
    return phase;
  };

  for (auto _ : state) {
    std::vector<double> ratios, ceilings, rates, constantCpu, mixCpu;
    std::vector<std::int64_t> latencies;
    long failures = 0;
    for (int round = 0; round < rounds; ++round) {
      const Phase constant = run(false), mix = run(true);
      ceilings.push_back(constant.rate);
      rates.push_back(mix.rate);
      ratios.push_back(mix.rate / constant.rate);
      constantCpu.push_back(constant.cpuMicrosPerRequest);
      mixCpu.push_back(mix.cpuMicrosPerRequest);
      latencies.insert(latencies.end(), mix.latencies.begin(), mix.latencies.end());
      failures += mix.failures + constant.failures;
    }
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    state.SetIterationTime(std::chrono::duration<double>(phaseTime).count() * 2 * rounds);
    state.counters["req_per_s"] = median(rates);
    state.counters["constant_req_per_s"] = median(ceilings);
    state.counters["of_constant_pct"] = 100 * median(ratios);
    state.counters["cpu_us_per_req"] = median(mixCpu);
    state.counters["constant_cpu_us_per_req"] = median(constantCpu);
    state.counters["p50_ms"] = loadclient::QuantileMs(latencies, 0.50);
    state.counters["p99_ms"] = loadclient::QuantileMs(latencies, 0.99);
    state.counters["failures"] = static_cast<double>(failures);
  }
  server.Stop();
}

/// One player alone, on one thread and without HTTP: what each operation of the mix costs the store and the rules
/// on their own, each in its own transaction (the commits of a busy server are shared by groups of writers).
void EachOperationAlone(benchmark::State& state, const std::string& kind) {
  test_support::TempDir dir("yorla-bench");
  ServerOptions options;
  if (!ChooseStore(state, kind, dir, &options)) return;
  options.accessLog = "";
  options.sessionDays = 3650;
  FastClock clock;
  GameServer server(options, clock);
  AddLadder(server.database(), ladder);
  GameService& service = server.service();
  std::string cookie = service.Login("alone", "Alone", "").sessionCookie;
  server.database().Write([&](SqlConnection& c) {
    c.Exec(
        "UPDATE accounts SET heart_free_until = '9999-12-31T00:00:00', free_from = '2000-01-01T00:00:00', "
        "free_until = '9999-12-31T00:00:00' WHERE id = ?",
        {std::int64_t{*service.Session(cookie)}});
  });
  std::mt19937 places(1);
  std::chrono::duration<double, std::micro> spent[4] = {};
  const auto form = [](const std::string& text) {
    std::string why;
    return *Form::Parse(text, &why);
  };
  for (auto _ : state) {
    const auto t0 = Steady::now();
    cookie = service.Login("alone", "Alone", cookie).sessionCookie;
    const auto t1 = Steady::now();
    const ApiReply race = service.UseHeart(
        Caller::OfSession(cookie), form("use_at=" + engine::PercentEncode(YorlaAPI::FormatTimeText(clock.Now()))));
    const auto t2 = Steady::now();
    const ApiReply tier = service.TierUpdate(
        Caller::OfSession(cookie),
        form("target_tier=0&target_rating=0&ranking=" + std::to_string(places() % 10) + "&watched_ad=0"));
    const auto t3 = Steady::now();
    const ApiReply top = service.TopHundred(Caller::OfSession(cookie));
    const auto t4 = Steady::now();
    if (cookie.empty() || race.status != 200 || tier.status != 200 || top.status != 200) {
      state.SkipWithError((race.body + tier.body + top.body).c_str());
      break;
    }
    spent[0] += t1 - t0;
    spent[1] += t2 - t1;
    spent[2] += t3 - t2;
    spent[3] += t4 - t3;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["sign_in_us"] = spent[0].count() / n;
  state.counters["race_start_us"] = spent[1].count() / n;
  state.counters["tier_update_us"] = spent[2].count() / n;
  state.counters["top_100_us"] = spent[3].count() / n;
}

/// The leaderboard of a ladder of `range(0)` accounts after a million standing changes (random players moving to
/// random standings, each in the store as a tier update makes it): the best hundred and the own row of a player
/// far down, as one request asks for them.
void TopHundredAfterAMillionChanges(benchmark::State& state, const std::string& kind) {
  const std::int64_t players = state.range(0);
  test_support::TempDir dir("yorla-bench");
  ServerOptions options;
  if (!ChooseStore(state, kind, dir, &options)) return;
  options.accessLog = "";
  FastClock clock;
  GameServer server(options, clock);
  Database& db = server.database();
  AddLadder(db, players);
  const LeaderboardStore board(db.CountShards());
  const AccountStore accounts(board);
  constexpr int changes = 1000000;
  // A hundred to a transaction: a change near the top locks the list's version until its transaction ends.
  constexpr int batch = 100;
  // On PostgreSQL, side by side: writer w moves only the accounts of count shard w, so no two writers wait on each
  // other.
  const int writers = db.CountShards();
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      std::mt19937_64 random(static_cast<std::uint64_t>(w));
      for (int done = w * batch; done < changes; done += writers * batch) {
        const std::int64_t slots = (players - w + writers - 1) / writers;
        db.Write([&](SqlConnection& c) {
          for (int k = 0; k < batch; ++k) {
            const std::int64_t id = w + writers * static_cast<std::int64_t>(random() % slots);
            const auto before = accounts.Load(c, id == 0 ? writers : id, true);
            Account after = *before;
            const bool ranked = random() % 10 >= 7;
            after.standing = {ranked ? 45 : static_cast<int>(random() % 45),
                              ranked ? static_cast<int>(random() % 800) * 5 : 0};
            accounts.Save(c, *before, after);
          }
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  const std::int64_t low = 10;  // standing 10, rating 0: ranked near the bottom
  for (auto _ : state) {
    const ApiReply r = server.service().TopHundred(low);
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    benchmark::DoNotOptimize(r.body.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(ServerLoad, sqlite, std::string("sqlite"))
    ->ArgsProduct({{16, 64}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ServerLoad, postgres, std::string("postgres"))
    ->ArgsProduct({{16, 64}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(EachOperationAlone, sqlite, std::string("sqlite"))->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK_CAPTURE(EachOperationAlone, postgres, std::string("postgres"))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000);
// A fixed count of requests, so that the ladder and its million changes are made once for each size.
BENCHMARK_CAPTURE(TopHundredAfterAMillionChanges, sqlite, std::string("sqlite"))
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);
BENCHMARK_CAPTURE(TopHundredAfterAMillionChanges, postgres, std::string("postgres"))
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);
BENCHMARK_MAIN();
