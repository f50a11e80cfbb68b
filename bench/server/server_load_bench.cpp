// Load on loopback: many players, each on a kept-alive connection from an address of its own, playing a session
// mix (account, race start, tier update, leaderboard, shop) as fast as answers come, for a bounded time and count.
// Reports requests per second and p50/p99 latency on SQLite and on PostgreSQL (a cluster of its own, fsync on),
// and the leaderboard's cost with a million accounts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/platform/WebRequests.h"
#include "gameserver/GameServer.h"
#include "gameserver/GameService.h"
#include "gameserver/PostgresDatabase.h"
#include "gameserver/Sql.h"
#include "testkit/LoadClient.h"
#include "testkit/PgCluster.h"
#include "testkit/TempDir.h"

namespace {
using namespace gameserver;
using Steady = std::chrono::steady_clock;

constexpr auto loadTime = std::chrono::seconds(5);
constexpr long maxRequests = 400000;

/// The store of one benchmark: a SQLite file, or PostgreSQL started once for the whole program.
std::string StoreUrl(const std::string& kind, const test_support::TempDir& dir, std::string* skip) {
  if (kind == "sqlite") return (dir.path() / "bench.db").string();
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

void ServerLoad(benchmark::State& state, const std::string& kind) {
  const int clients = static_cast<int>(state.range(0));
  test_support::TempDir dir("yorla-bench");
  ServerOptions options;
  if (!ChooseStore(state, kind, dir, &options)) return;
  options.port = 0;
  options.accessLog = "";
  // Capacity is measured here: both rate limits are off (they are tested on their own).
  options.ratePerAddress = 0;
  options.ratePerAccount = 0;
  options.threads = clients + 8;
  options.dbConnections = 16;
  SystemClock clock;
  GameServer server(options, clock);
  const int port = server.Start();

  for (auto _ : state) {
    std::atomic<long> issued{0};
    std::atomic<long> failures{0};
    std::vector<std::vector<std::int64_t>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    const auto start = Steady::now();
    const auto end = start + loadTime;
    for (int i = 0; i < clients; ++i) {
      threads.emplace_back([&, i] {
        loadclient::Connection conn(port, "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250));
        auto& mine = latencies[static_cast<std::size_t>(i)];
        const auto timed = [&](auto&& request) {
          const auto t0 = Steady::now();
          const loadclient::Response r = request();
          mine.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - t0).count());
          if (r.status == 0 || r.status >= 500) ++failures;
          return r;
        };
        const std::string token = "bench-" + kind + "-" + std::to_string(i) + "-" + std::to_string(state.range(0));
        const auto login = timed([&] {
          return conn.Get("/afauth/register-by-id-token/?id_token=" + token + "&default_name=B" + std::to_string(i));
        });
        const auto id = std::strtoll(login.body.c_str() + login.body.find("\"id\":") + 5, nullptr, 10);
        // A free period that never ends: every race start is accepted, so every tier update is one too.
        server.database().Write([&](SqlConnection& c) {
          c.Exec("UPDATE accounts SET heart_free_until = '9999-12-31T00:00:00' WHERE id = ?", {std::int64_t{id}});
        });
        YorlaAPI::DateTime useAt = clock.Now() - std::chrono::hours(24 * 30);
        std::string standing = "target_tier=0&target_rating=0";
        while (Steady::now() < end && issued.fetch_add(5) < maxRequests) {
          timed([&] { return conn.Get("/v1/me"); });
          useAt += std::chrono::seconds(1);
          timed([&] {
            return conn.Post("/v1/use-heart", "use_at=" + engine::PercentEncode(YorlaAPI::FormatTimeText(useAt)));
          });
          timed([&] {
            return conn.Post("/v1/tier-update", standing + "&ranking=" + std::to_string(i % 10) + "&watched_ad=0");
          });
          timed([&] { return conn.Get("/v1/top-100"); });
          timed([&] { return conn.Get("/v1/shop-items"); });
        }
      });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    std::vector<std::int64_t> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    state.SetIterationTime(seconds);
    state.counters["requests"] = static_cast<double>(all.size());
    state.counters["req_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = loadclient::QuantileMs(all, 0.50);
    state.counters["p99_ms"] = loadclient::QuantileMs(all, 0.99);
    state.counters["failures"] = static_cast<double>(failures.load());
  }
  server.Stop();
}

/// The leaderboard with a million accounts: the best hundred and the rank of a player far down.
void TopHundredOfAMillion(benchmark::State& state, const std::string& kind) {
  test_support::TempDir dir("yorla-bench");
  ServerOptions options;
  if (!ChooseStore(state, kind, dir, &options)) return;
  options.accessLog = "";
  SystemClock clock;
  GameServer server(options, clock);
  constexpr std::int64_t players = 1000000;
  // Standings spread like a ladder: most players low, few at the top.
  server.database().Write([&](SqlConnection& c) {
    const std::string standing = "(CASE WHEN n % 10 < 7 THEN n % 45 ELSE 45 END)";
    const std::string rating = "(CASE WHEN n % 10 < 7 THEN 0 ELSE (n * 7919) % 4000 / 5 * 5 END)";
    const std::string series =
        kind == "sqlite" ? "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?) SELECT n FROM s"
                         : "SELECT generate_series(1, ?::bigint) AS n";
    c.Exec(
        "INSERT INTO accounts (token_hash, username, name_key, created_at, heart, gold, pearl, shield, booster, "
        "ad_refills, ad_refill_day, heart_filled_at, ad_removed, heart_free_until, done_tutorial, tier, rating, "
        "best_tier, last_use_at, race_pending, score) "
        "SELECT 'h' || n, 'p' || n, 'p' || n, '', 5, 0, 0, 0, 0, 0, '', '', 0, '', 1, " +
            standing + ", " + rating + ", 0, '', 0, " + standing + " * 4294967296 + " + rating + " FROM (" + series +
            ") AS numbers",
        {players});
    c.Exec(
        "INSERT INTO standing_counts (score, shard, players) SELECT score, 0, COUNT(*) FROM accounts GROUP BY score");
  });
  const std::int64_t low = 10;  // standing 10, rating 0: ranked near the bottom
  for (auto _ : state) {
    const ApiReply r = server.service().TopHundred(low);
    if (r.status != 200) state.SkipWithError(r.body.c_str());
    benchmark::DoNotOptimize(r.body.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(ServerLoad, sqlite, std::string("sqlite"))
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ServerLoad, postgres, std::string("postgres"))
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(TopHundredOfAMillion, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(TopHundredOfAMillion, postgres, std::string("postgres"))->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_MAIN();
