// Serving on the internet: the HTTP layer's limits against slow, crowding and malformed clients, the client's address
// behind trusted proxies, readiness, metrics and the settings' sources, on an in-process server over SQLite.
#include <gtest/gtest.h>
#include <yorla_version.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "RawHttp.h"
#include "StoreFixture.h"
#include "gameserver/ApiServer.h"
#include "gameserver/GameServer.h"
#include "gameserver/MeteredDatabase.h"
#include "gameserver/ServerLog.h"
#include "gameserver/TrustedProxies.h"
#include "testkit/TempDir.h"

using namespace gameserver;
using gameserver_test::At;
using nlohmann::json;
using std::chrono::milliseconds;

namespace {

// Runs the game server and its parts in-process and checks what a client, an operator or a metrics
// scraper would see. The fixture starts a real server on a free port over a fresh SQLite file, and
// its tests talk to it through raw sockets, so they can send requests that a proper HTTP client
// would refuse to build. The access log is the second witness: tests stop the server and then read
// the log back. The plain tests below the fixture skip the sockets and call proxy matching, the
// API handler, the metered store, log formatting and option parsing directly.
class Serving : public ::testing::Test {
 protected:
  // The change runs after the defaults are set, so a test overrides only what it is about. Port 0
  // lets the system pick a free port, and Start reports the real one. A failed ASSERT here returns
  // from this helper only, not from the calling test.
  void Serve(const std::function<void(ServerOptions&)>& change = nullptr) {
    ServerOptions o;
    o.port = 0;
    o.db = (dir_.path() / "yorla.db").string();
    o.accessLog = (dir_.path() / "access.log").string();
    o.threads = 2;
    o.dbConnections = 2;
    if (change) change(o);
    server_ = std::make_unique<GameServer>(o, clock_);
    std::string why;
    port_ = server_->Start(&why);
    ASSERT_GT(port_, 0) << why;
  }
  // Some tests have already stopped the server to read its log, so Stop has to bear a second call.
  void TearDown() override {
    if (server_) server_->Stop();
  }
  // Reads the whole file anew on each call and throws on a line that is not complete JSON, which
  // is why callers stop the server first.
  std::vector<json> AccessLog() const {
    std::ifstream in(dir_.path() / "access.log");
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  // Extra headers must each end in CRLF, because the CRLF added after them is the blank line that
  // ends the request.
  static std::string Get(const std::string& path, const std::string& headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
  }

  // Members are destroyed in reverse order, so the server goes before the clock and the directory
  // it was started with. Keep the server declared after both.
  test_support::TempDir dir_{"yorla-serving"};
  ManualClock clock_{At("2024-05-01T12:00:00")};
  std::unique_ptr<GameServer> server_;
  int port_ = 0;
};

TEST_F(Serving, RefusalsOfTheHttpLayerCarryTheErrorShape) {
  Serve();
  // With Host, the many-headers request carries 66 headers. The big one has few headers but a
  // single value of 17000 bytes, so the two cases hit separate limits.
  std::string manyHeaders, bigHeader = "X-Big: " + std::string(17000, 'b') + "\r\n";
  for (int i = 0; i < 65; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
  const std::string post = "POST /v1/use-heart HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // An empty error means that only the status and the speed are checked. An empty allow expects no
  // Allow value in the answer.
  struct Case {
    std::string request;
    int status;
    std::string error, allow;
  };
  // The 100000-byte case sends no body at all, so it can only be refused from its declared length.
  // The chunked case declares no total: its one chunk is hex 1400, which is 5120 bytes, and the
  // size shows only as it arrives.
  const std::vector<Case> cases = {
      {post + "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabc", 400, "bad_length", ""},
      {post + "Content-Length: 3, 4\r\n\r\nabc", 400, "", ""},  // refused by the layer itself, before us
      {post + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nabc", 400, "bad_length", ""},
      {post + "Content-Length: 100000\r\n\r\n", 413, "body_too_large", ""},
      {post + "Transfer-Encoding: chunked\r\n\r\n1400\r\n" + std::string(5120, 'a') + "\r\n0\r\n\r\n", 413,
       "body_too_large", ""},
      {Get("/ping", manyHeaders), 431, "too_many_headers", ""},
      {Get("/ping", bigHeader), 431, "headers_too_large", ""},
      {Get("/ping", std::string(200000, 'h') + ": x\r\n"), 431, "", ""},  // past the layer's memory: its own 431
      {"PUT /v1/me HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc", 405, "method_not_allowed", "GET"},
      {"PATCH /v1/use-heart HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "method_not_allowed", "POST"},
      {"OPTIONS /afauth/register-by-id-token/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "method_not_allowed", "GET"},
      {"DELETE /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404, "not_found", ""},
  };
  for (const Case& c : cases) {
    // A server that waited for the missing body, or ran into a timeout before refusing, would fail
    // this bound.
    const auto started = std::chrono::steady_clock::now();
    const raw_http::Answer a = raw_http::Ask(port_, c.request);
    EXPECT_EQ(a.status, c.status) << c.request.substr(0, 80);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "answered at once";
    if (c.error.empty()) continue;
    // Parsing without exceptions turns a malformed body into a non-object, so the assertion below
    // can print the answer instead of the test dying on a throw.
    const json body = json::parse(a.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << a.text.substr(0, 300);
    EXPECT_EQ(body.value("error", ""), c.error) << a.text.substr(0, 300);
    EXPECT_FALSE(body.value("message", "").empty());
    EXPECT_EQ(a.Header("Content-Type"), "application/json");
    EXPECT_EQ(a.Header("Allow"), c.allow);
  }
  // Each refusal is in the access log, under its path.
  server_->Stop();
  const auto lines = AccessLog();
  ASSERT_EQ(lines.size(), cases.size() - 2);
  EXPECT_EQ(lines[0]["path"], "/v1/use-heart");
  EXPECT_EQ(lines[0]["error"], "bad_length");
}

// One worker faces 60 open connections, 30 silent and 30 with an unfinished request. If a waiting
// connection held a worker, the probe could not be answered. The cap per address is set to 0
// because these connections would otherwise exceed it.
TEST_F(Serving, SlowAndIdleClientsHoldNoWorkerAndDripsAreCutAtTheDeadline) {
  Serve([](ServerOptions& o) {
    o.threads = 1;
    o.keepAliveSeconds = 1;
    o.requestTimeoutSeconds = 1;
    o.connectionsPerAddress = 0;
  });
  std::vector<std::unique_ptr<raw_http::Socket>> idle, dripping;
  for (int i = 0; i < 30; ++i) {
    idle.push_back(std::make_unique<raw_http::Socket>(port_));
    dripping.push_back(std::make_unique<raw_http::Socket>(port_));
    // No blank line follows, so the header block stays open and the request is never complete.
    ASSERT_TRUE(dripping.back()->Send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: a"));
  }
  // One event thread for all of them, and still the probe is answered.
  EXPECT_EQ(raw_http::Ask(port_, Get("/ping")).status, 200);
  // A drip that keeps the connection busy never makes the request whole: cut at the deadline, not kept for ever.
  std::thread drip([&] {
    // Up to 30 bytes at 100 ms apart last about 3 seconds, longer than the 2.5 seconds waited
    // below. The connection is therefore never quiet, and only the 1-second request deadline can
    // explain its closing. The loop ends early once a send fails.
    for (int i = 0; i < 30 && dripping[0]->Send("a"); ++i) std::this_thread::sleep_for(milliseconds(100));
  });
  // This must stay an EXPECT: a fatal assertion would return before the join, and destroying a
  // joinable thread ends the process.
  EXPECT_TRUE(dripping[0]->ClosedWithin(milliseconds(2500)));
  drip.join();
  EXPECT_TRUE(idle[0]->ClosedWithin(milliseconds(2500))) << "an idle connection is closed after the keep-alive";
}

TEST_F(Serving, ConnectionsPerAddressAreCappedButNotForTrustedProxies) {
  Serve([](ServerOptions& o) {
    o.connectionsPerAddress = 3;
    o.trustedProxies = {"127.0.0.9"};
  });
  std::vector<std::unique_ptr<raw_http::Socket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<raw_http::Socket>(port_, "127.0.0.5"));
    ASSERT_TRUE(held.back()->Send("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // Reading the answer before opening the next connection makes sure the server has already
    // counted this one.
    ASSERT_EQ(raw_http::Answer(held.back()->Read()).status, 200);  // open, kept alive
  }
  raw_http::Socket fourth(port_, "127.0.0.5");
  // The result of Send is ignored because the server may already have closed the socket. An empty
  // read then parses to status 0.
  fourth.Send(Get("/ping"));
  EXPECT_EQ(raw_http::Answer(fourth.Read()).status, 0) << "the fourth connection of one address is closed unanswered";
  EXPECT_EQ(raw_http::Ask(port_, Get("/ping"), "127.0.0.6").status, 200) << "another address is not held up";
  std::vector<std::unique_ptr<raw_http::Socket>> proxied;
  // Five connections go past the cap of 3, which shows that the proxy's own address is exempt.
  for (int i = 0; i < 5; ++i) {
    proxied.push_back(std::make_unique<raw_http::Socket>(port_, "127.0.0.9"));
    proxied.back()->Send(Get("/ping", "X-Forwarded-For: 203.0.113." + std::to_string(i) + "\r\n"));
    EXPECT_EQ(raw_http::Answer(proxied.back()->Read()).status, 200) << "a trusted proxy carries many players";
  }
  // Two connections stay open, so each attempt below takes the third place. The server notices the
  // close in its own time, hence up to 40 tries with 50 ms between them, about 2 seconds.
  held.pop_back();
  int freed = 0;  // once the server has seen the close
  for (int i = 0; i < 40 && freed != 200; ++i, std::this_thread::sleep_for(milliseconds(50)))
    freed = raw_http::Ask(port_, Get("/ping"), "127.0.0.5").status;
  EXPECT_EQ(freed, 200) << "a closed connection frees its place";
}

// At 0.001 tokens a second a new one takes 1000 seconds, so within the test each address has just
// its burst of 2 and the third request gets 429.
TEST_F(Serving, TheClientAddressComesFromXForwardedForOnlyThroughATrustedProxy) {
  Serve([](ServerOptions& o) {
    o.trustedProxies = {"127.0.0.2/32", "10.0.0.0/8"};
    o.ratePerAddress = 0.001;
    o.burstPerAddress = 2;
  });
  const auto status = [&](const std::string& peer, const std::string& forwarded) {
    return raw_http::Ask(port_, Get("/ping", "X-Forwarded-For: " + forwarded + "\r\n"), peer).status;
  };
  // Through the proxy each player has a bucket of their own; a forged hop left of the real one changes nothing.
  for (const std::string player : {"198.51.100.1", "198.51.100.2"})
    for (int i = 0; i < 2; ++i) EXPECT_EQ(status("127.0.0.2", "6.6.6." + std::to_string(i) + ", " + player), 200);
  EXPECT_EQ(status("127.0.0.2", "198.51.100.1"), 429);
  // A peer that is no trusted proxy is the client, whatever it forwards.
  EXPECT_EQ(status("127.0.0.3", "198.51.100.7"), 200);
  EXPECT_EQ(status("127.0.0.3", "198.51.100.8"), 200);
  // Three different forwarded addresses still share one bucket, that of the peer.
  EXPECT_EQ(status("127.0.0.3", "198.51.100.9"), 429);
  server_->Stop();
  const auto lines = AccessLog();
  // Four requests for the two players, one refused and three from the direct peer make 8 lines, so
  // refusals by rate are logged too. Index 5 is the first request of the direct peer.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["address"], "198.51.100.1");
  EXPECT_EQ(lines[5]["address"], "127.0.0.3");
}

TEST(TrustedProxies, ReadForwardedForFromTheRightSkippingTrustedHops) {
  std::string why;
  const auto proxies = TrustedProxies::Parse({"10.0.0.0/8", "192.168.1.1", "fd00::/8", "::1"}, &why);
  ASSERT_TRUE(proxies) << why;
  // Each element of forwarded is one header's value, in the order the headers arrived. They are
  // read as one list, from the last entry of the last header backwards.
  struct Case {
    std::string peer;
    std::vector<std::string_view> forwarded;
    std::string client;
  };
  const std::vector<Case> cases = {
      {"203.0.113.5", {"1.2.3.4"}, "203.0.113.5"},                   // untrusted peer: itself
      {"10.1.2.3", {}, "10.1.2.3"},                                  // a proxy that forwards nothing
      {"10.1.2.3", {"1.2.3.4, 5.6.7.8"}, "5.6.7.8"},                 // the rightmost untrusted hop
      {"10.1.2.3", {"1.2.3.4", "5.6.7.8, 192.168.1.1"}, "5.6.7.8"},  // several headers, a trusted hop skipped
      {"10.1.2.3", {"garbage, 10.9.9.9"}, "10.9.9.9"},               // a bad hop: the last one vouched for
      {"10.1.2.3", {"10.4.4.4, 10.5.5.5"}, "10.4.4.4"},              // all trusted: the leftmost
      {"::1", {"2001:db8::7"}, "2001:db8::7"},                       // IPv6 proxies and clients
      {"fd12::1", {"198.51.100.4"}, "198.51.100.4"},
      {"192.168.1.2", {"1.1.1.1"}, "192.168.1.2"},  // one address, not its neighbour
  };
  for (const Case& c : cases) EXPECT_EQ(proxies->ClientOf(c.peer, c.forwarded), c.client) << c.peer;
  // Refused are prefixes longer than the address (33 over 32 bits, 129 over 128), a three-part
  // IPv4 address, a host name and an empty prefix.
  for (const std::string bad : {"10.0.0.0/33", "10.0.0/8", "::1/129", "proxy.example", "10.0.0.0/"})
    EXPECT_FALSE(TrustedProxies::Parse({bad}, &why)) << bad;
}

/// The store, breakable on demand.
class BreakableStore : public Database {
 public:
  explicit BreakableStore(std::unique_ptr<Database> store) : store_(std::move(store)) {}
  std::string_view Dialect() const override { return store_->Dialect(); }
  // The check comes before the work is handed on, so a broken store never runs the callback and
  // nothing is half written.
  void Write(const std::function<void(SqlConnection&)>& work) override {
    Check();
    store_->Write(work);
  }
  void Read(const std::function<void(SqlConnection&)>& work) override {
    Check();
    store_->Read(work);
  }
  int CountShards() const override { return store_->CountShards(); }
  // Atomic, so that a test may flip it while another thread is inside Write or Read.
  std::atomic<bool> broken{false};

 private:
  void Check() const {
    // The kind matters: the metrics test relies on Other being counted as a store failure, while
    // Unique is not.
    if (broken) throw SqlError(SqlError::Kind::Other, "cannot connect to the store");
  }
  std::unique_ptr<Database> store_;
};

// Handle is called directly, with no listener in between. The readiness probe is the callback
// given to the API server, and its exception is what becomes the 503.
TEST(Readiness, ReadyFollowsTheStoreWhilePingOnlySaysTheServerLives) {
  test_support::TempDir dir("yorla-ready");
  auto sqlite = OpenDatabase((dir.path() / "yorla.db").string(), 2, false);
  Migrate(*sqlite);
  BreakableStore store(std::move(sqlite));
  ManualClock clock(At("2024-05-01T12:00:00"));
  GameService service(store, clock, Catalogue::Default(), ServiceOptions{});
  gameserver::AccessLog none("");
  // The probe captures the store by reference and queries through the wrapper, so flipping the
  // flag reaches it. The store is declared first and so outlives the API server.
  ApiServer api(service, none, ApiLimits{}, [&] { store.Read([](SqlConnection& c) { c.QueryOne("SELECT 1"); }); });
  const auto get = [&](const std::string& path) {
    HttpRequest r;
    r.method = "GET";
    r.path = path;
    r.peer = "127.0.0.1";
    return api.Handle(r);
  };
  EXPECT_EQ(get("/ready").status, 200);
  store.broken = true;
  const HttpResponse down = get("/ready");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(json::parse(down.body).value("error", ""), "unavailable");
  EXPECT_EQ(get("/ping").status, 200);
  // Readiness must come back by itself: an earlier failure is not remembered.
  store.broken = false;
  EXPECT_EQ(get("/ready").status, 200);
}

TEST(Metrics, StoreErrorsCountFailuresOfTheStoreNotRefusalsOrHandledClashes) {
  test_support::TempDir dir("yorla-metered");
  auto breakable = std::make_unique<BreakableStore>(OpenDatabase((dir.path() / "m.db").string(), 2, false));
  // Taken before ownership moves into the metered database; it stays valid for as long as that
  // object lives.
  BreakableStore& store = *breakable;
  MeteredDatabase metered(std::move(breakable), 2);
  // Stands for a refusal by the caller's own logic. It does not derive from std::exception, so
  // only a catch-all handler sees it.
  struct Refused {};
  const auto attempt = [&](auto work) {
    try {
      metered.Write(work);
    } catch (...) {
    }
  };
  attempt([](SqlConnection&) { throw Refused{}; });
  attempt([](SqlConnection&) { throw SqlError(SqlError::Kind::Unique, "name taken"); });
  EXPECT_EQ(metered.errors(), 0u);
  // This is the first counted error, raised by the SQL itself. The broken store below is the
  // second, raised before its empty work could run.
  attempt([](SqlConnection& c) { c.Exec("SELECT * FROM no_such_table"); });
  store.broken = true;
  attempt([](SqlConnection&) {});
  EXPECT_EQ(metered.errors(), 2u);
  // Four writes ended in an exception, and each must still have given back its place in the
  // running count.
  EXPECT_EQ(metered.running(), 0);
}

// A burst of 3 with almost no refill makes the counts exact: four pings from one address give
// three 200s and one 429.
TEST_F(Serving, MetricsAreServedAsPrometheusTextOnTheirOwnListener) {
  Serve([](ServerOptions& o) {
    o.metricsPort = 0;
    o.ratePerAddress = 0.001;
    o.burstPerAddress = 3;
  });
  ASSERT_GT(server_->metricsPort(), 0);
  ASSERT_NE(server_->metricsPort(), port_);
  for (int i = 0; i < 4; ++i) raw_http::Ask(port_, Get("/ping"));
  // The next two requests come from fresh addresses, since the first one's tokens are spent. Both
  // are unknown paths and are counted together as other, which keeps made-up paths from each
  // starting a series of their own.
  raw_http::Ask(port_, Get("/made-up/1"), "127.0.0.7");
  EXPECT_EQ(raw_http::Ask(port_, Get("/metrics"), "127.0.0.8").status, 404) << "not on the API's port";
  // This comes from the address that has just been rate limited, so scraping does not depend on
  // the API's buckets.
  const raw_http::Answer m = raw_http::Ask(server_->metricsPort(), Get("/metrics"));
  ASSERT_EQ(m.status, 200);
  EXPECT_EQ(m.Header("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
  // The duration count is 4 because the refused ping is timed as well, and the +Inf bucket of a
  // histogram equals its count. The 2 store connections come from the fixture's settings. The
  // newline added in the search stops a value of 3 from matching 30.
  for (const std::string& line : {
           std::string("yorla_http_requests_total{path=\"/ping\",status=\"200\"} 3"),
           std::string("yorla_http_requests_total{path=\"/ping\",status=\"429\"} 1"),
           std::string("yorla_http_requests_total{path=\"other\",status=\"404\"} 2"),
           std::string("yorla_http_request_duration_seconds_count{path=\"/ping\"} 4"),
           std::string("yorla_http_request_duration_seconds_bucket{path=\"/ping\",le=\"+Inf\"} 4"),
           std::string("yorla_rate_limited_total{scope=\"address\"} 1"),
           std::string("yorla_store_errors_total 0"),
           std::string("yorla_store_connections 2"),
           std::string("yorla_race_records_total{verdict=\"verified\"} 0"),
           std::string("yorla_build_info{version=\"") + YORLA_VERSION + "\"} 1",
       })
    EXPECT_NE(m.body.find(line + "\n"), std::string::npos) << line << "\n" << m.body;
  // Every sample line is a name, optional labels and a number; every family has its TYPE.
  std::istringstream lines(m.body);
  const std::regex sample(R"(^[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? [0-9.e+-]+$)");
  for (std::string line; std::getline(lines, line);) {
    // Lines starting with a hash are HELP and TYPE comments, not samples.
    if (line.rfind('#', 0) != 0) {
      EXPECT_TRUE(std::regex_match(line, sample)) << line;
    }
  }
  EXPECT_NE(m.body.find("# TYPE yorla_http_request_duration_seconds histogram"), std::string::npos);
}

TEST(ServerLog, TimesAreRfc3339UtcToTheMillisecond) {
  using namespace std::chrono;
  const auto t = sys_days(year(2024) / 5 / 1) + hours(3) + minutes(4) + seconds(5) + milliseconds(67);
  EXPECT_EQ(ServerLog::Rfc3339(t), "2024-05-01T03:04:05.067Z");
  // One millisecond before the epoch is a negative count. Rounding towards zero would give second
  // 0 of 1970, so the seconds have to be rounded down and the rest kept positive.
  EXPECT_EQ(
      ServerLog::Rfc3339(sys_days(year(1969) / 12 / 31) + hours(23) + minutes(59) + seconds(59) + milliseconds(999)),
      "1969-12-31T23:59:59.999Z");
  AccessLog::Entry e;
  e.status = 503;
  const json line = json::parse(AccessLog::Format(e));
  // Only the shape of the time is checked, as the entry was given none here.
  EXPECT_TRUE(
      std::regex_match(line["time"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  EXPECT_EQ(line["level"], "error");
}

TEST(ServerOptions, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheConfigFile) {
  test_support::TempDir dir("yorla-config");
  const auto config = (dir.path() / "yorla-server.conf").string();
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // parsed.
  std::ofstream(config) << "# a comment\n"
                           "port = 1\n"
                           "db = /var/lib/yorla/yorla.db\n"
                           "trusted-proxy = 10.0.0.0/8, 127.0.0.1\n"
                           "secure-cookie = true\n"
                           "metrics = :9100\n";
  std::string why;
  bool help = false;
  auto o = ParseServerOptions({"--config", config}, &why, &help, {"PATH=/bin"});
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->port, 1);
  EXPECT_EQ(o->db, "/var/lib/yorla/yorla.db");
  EXPECT_EQ(o->trustedProxies, (std::vector<std::string>{"10.0.0.0/8", "127.0.0.1"}));
  EXPECT_TRUE(o->secureCookie);
  // With no host before the colon, the metrics listener stays on the loopback address.
  EXPECT_EQ(o->metricsHost, "127.0.0.1");
  EXPECT_EQ(o->metricsPort, 9100);

  const std::vector<std::string> environment = {"YORLA_SERVER_CONFIG=" + config, "YORLA_SERVER_PORT=2",
                                                "YORLA_SERVER_TRUSTED_PROXY=192.168.0.0/16"};
  o = ParseServerOptions({"--port", "3", "--trusted-proxy", "::1", "--trusted-proxy", "fd00::/8"}, &why, &help,
                         environment);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->port, 3);
  EXPECT_EQ(o->db, "/var/lib/yorla/yorla.db");
  // A stronger source replaces a list rather than adding to it: neither the environment's range
  // nor the file's two entries remain. Repeating the option within one source does add.
  EXPECT_EQ(o->trustedProxies, (std::vector<std::string>{"::1", "fd00::/8"}));
  o = ParseServerOptions({}, &why, &help, environment);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->port, 2);
  EXPECT_EQ(o->trustedProxies, (std::vector<std::string>{"192.168.0.0/16"}));

  // A bad setting names where it came from.
  std::ofstream(config, std::ios::app) << "threads = many\n";
  EXPECT_FALSE(ParseServerOptions({"--config", config}, &why, &help));
  EXPECT_NE(why.find(config + ":7: --threads needs a whole number"), std::string::npos) << why;
  std::ofstream(config) << "colour = blue\n";
  EXPECT_FALSE(ParseServerOptions({"--config", config}, &why, &help));
  EXPECT_NE(why.find(config + ":1:"), std::string::npos) << why;
  EXPECT_FALSE(ParseServerOptions({}, &why, &help, {"YORLA_SERVER_PORT=eighty"}));
  EXPECT_EQ(why.rfind("YORLA_SERVER_PORT: --port needs a whole number", 0), 0u) << why;
  // A config file that was asked for but does not exist is an error, not an empty configuration.
  EXPECT_FALSE(ParseServerOptions({"--config", (dir.path() / "missing.conf").string()}, &why, &help));
  // In turn: a prefix beyond 32 bits, a metrics address without its colon, a keep-alive of 30
  // against a request timeout of 10, where each value is fine alone but not the pair, and an
  // unknown log level.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--trusted-proxy", "10.0.0.0/40"},
                                             {"--metrics", "9100"},
                                             {"--keep-alive", "30", "--request-timeout", "10"},
                                             {"--log-level", "loud"}}) {
    EXPECT_FALSE(ParseServerOptions(bad, &why, &help)) << bad[0];
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
