/*
 * Builds the server from its settings, starts and stops its listeners and gathers the metrics
 * text. Construction runs from the bottom up, from database and log through service and API to the
 * listener, because the later objects work on the earlier ones. No port is opened until Start. A
 * request then passes from http_ through api_ into service_ and db_, while the metrics listener
 * reads the counters of those same objects.
 */
#include "gameserver/GameServer.h"

#include <yorla_version.h>

#include "gameserver/AccessLog.h"
#include "gameserver/ApiServer.h"
#include "gameserver/Catalogue.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpListener.h"
#include "gameserver/MeteredDatabase.h"
#include "gameserver/Migrations.h"
#include "gameserver/OpenDatabase.h"

namespace gameserver {

// `clock` is kept by reference and must outlive the server; the options are copied, as Start needs
// them later.
GameServer::GameServer(const ServerOptions& options, const ServerClock& clock) : options_(options), clock_(clock) {
  const auto connections = static_cast<std::size_t>(options.dbConnections);
  db_ = std::make_unique<MeteredDatabase>(OpenDatabase(options.db, connections, options.sqliteFullSync), connections);
  // The tables must be current before GameService is built: its constructor may already read
  // pending race records.
  Migrate(*db_);
  Catalogue catalogue = options.catalogue.empty() ? Catalogue::Default() : Catalogue::FromFile(options.catalogue);
  log_ = std::make_unique<AccessLog>(options.accessLog);
  ServiceOptions service;
  // Days become hours: 30 days give 24 * 30 = 720.
  service.sessionLifetime = std::chrono::hours(24 * options.sessionDays);
  service.sessionsPerAccount = options.sessionsPerAccount;
  service.raceClock = {std::chrono::seconds(options.clockSkewSeconds), std::chrono::hours(options.offlineWindowHours),
                       std::chrono::seconds(options.shortestRaceSeconds)};
  // Whatever is neither "off" nor "log" selects Enforce, the mode in which a replay's verdict can
  // change the place a player claimed.
  service.races.mode = options.verifyRaces == "off"   ? RaceChecks::Mode::Off
                       : options.verifyRaces == "log" ? RaceChecks::Mode::Log
                                                      : RaceChecks::Mode::Enforce;
  service.races.verifier = options.verifier.empty() ? BesideThisProgram("yorla") : options.verifier;
  service.races.workers = options.verifyWorkers;
  service.races.queue = static_cast<std::size_t>(options.verifyQueue);
  service_ = std::make_unique<GameService>(*db_, clock_, std::move(catalogue), service);

  std::string why;
  auto proxies = TrustedProxies::Parse(options.trustedProxies, &why);
  if (!proxies) throw std::runtime_error("--trusted-proxy: " + why);
  // Filled by position, so the values must follow the member order of ApiLimits. The proxies are
  // copied, as the connection cap below needs them too.
  ApiLimits limits{options.ratePerAddress,  options.burstPerAddress, options.ratePerAccount,
                   options.burstPerAccount, options.secureCookie,    *proxies};
  // The probe's exception is what the readiness path turns into a 503. Its reference stays good
  // because db_ is declared before api_ and so destroyed after it.
  Database& db = *db_;
  api_ = std::make_unique<ApiServer>(*service_, *log_, std::move(limits),
                                     [&db] { db.Read([](SqlConnection& c) { c.QueryOne("SELECT 1"); }); });

  HttpLimits http;
  http.threads = options.threads;
  http.idleSeconds = options.keepAliveSeconds;
  http.requestSeconds = options.requestTimeoutSeconds;
  http.maxBody = options.maxBody;
  http.maxHeaders = static_cast<std::size_t>(options.maxHeaders);
  http.maxHeaderBytes = options.maxHeaderBytes;
  http.connectionsPerAddress = options.connectionsPerAddress;
  http.maxConnections = options.maxConnections;
  // Behind a proxy every player arrives from its address: the cap would shut them all out together.
  http.uncapped = [p = *proxies](std::string_view peer) { return p.Trusts(peer); };
  // The handler captures `this`, so the server must stay at one address.
  http_ = std::make_unique<HttpListener>(http, [this](const HttpRequest& r) { return api_->Handle(r); });
}

// The listeners stop before any member is destroyed, since their handlers use api_ and the objects
// beneath it.
GameServer::~GameServer() { Stop(); }

// Defined here because the header only forward declares MeteredDatabase, and the conversion to
// Database& needs the full type.
Database& GameServer::database() { return *db_; }

int GameServer::Start(std::string* error) {
  std::string why;
  const int port = http_->Start(options_.host, options_.port, &why);
  if (port < 0) {
    if (error) *error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port) + ": " + why;
    return -1;
  }
  // A negative port leaves the metrics off and metricsPort_ at -1; 0 is passed on like any other
  // port.
  if (options_.metricsPort >= 0) {
    // Metrics requests get a listener and a thread of their own, apart from those that serve the
    // API.
    HttpLimits quiet;
    quiet.threads = 1;
    quiet.connectionsPerAddress = 0;
    quiet.maxConnections = 64;
    metricsHttp_ = std::make_unique<HttpListener>(quiet, [this](const HttpRequest& r) {
      if (r.path != "/metrics")
        return HttpResponse(404, R"({"error":"not_found","message":"metrics are at /metrics"})");
      return HttpResponse(200, RenderMetrics(), "text/plain; version=0.0.4; charset=utf-8");
    });
    metricsPort_ = metricsHttp_->Start(options_.metricsHost, options_.metricsPort, &why);
    if (metricsPort_ < 0) {
      if (error)
        *error =
            "cannot serve metrics on " + options_.metricsHost + ":" + std::to_string(options_.metricsPort) + ": " + why;
      // The API is already listening at this point; stopping it keeps a failed Start from leaving
      // half a server running.
      http_->Stop();
      return -1;
    }
  }
  return port;
}

// The destructor calls this too, so it may run a second time after an explicit Stop. metricsHttp_
// is null when the metrics are off.
void GameServer::Stop() {
  if (http_) http_->Stop();
  if (metricsHttp_) metricsHttp_->Stop();
}

void GameServer::ReopenAccessLog() { log_->Reopen(); }

// The parts are read one after another while requests go on, so values from different objects need
// not match exactly.
std::string GameServer::RenderMetrics() const {
  std::string out = api_->metrics().Render();
  // One reading feeds all three connection samples.
  const HttpStats s = http_->stats();
  Metrics::Sample(out, "yorla_http_connections_open", "gauge", "Connections open now.", static_cast<double>(s.open));
  Metrics::Sample(out, "yorla_http_connections_cut_total", "counter",
                  "Connections closed because their request was not whole in time.",
                  static_cast<double>(s.cutAtDeadline));
  Metrics::Sample(out, "yorla_http_connections_refused_total", "counter",
                  "Connections refused over the cap of one address.", static_cast<double>(s.refusedPerAddress));
  Metrics::Sample(out, "yorla_store_errors_total", "counter", "Store transactions that failed in the store.",
                  static_cast<double>(db_->errors()));
  Metrics::Sample(out, "yorla_store_transactions_running", "gauge",
                  "Store transactions running now, each on a connection of the pool.",
                  static_cast<double>(db_->running()));
  Metrics::Sample(out, "yorla_store_connections", "gauge", "Connections the store's pool may open.",
                  static_cast<double>(db_->connections()));
  service_->RenderMetrics(out);
  // The value is a constant 1; the version itself travels in the label, since a sample can hold
  // only a number.
  Metrics::Sample(out, "yorla_build_info", "gauge", "The server's version.", 1,
                  std::string("version=\"") + YORLA_VERSION + "\"");
  return out;
}

}  // namespace gameserver
