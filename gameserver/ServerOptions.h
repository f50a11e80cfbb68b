#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gameserver {

/// The settings of yorla-server. Every one has a default, so `yorla-server` alone runs a server.
struct ServerOptions {
  std::string host = "127.0.0.1";
  /// 0 picks a free port (printed at start).
  int port = 8080;
  /// A SQLite file, or a "postgresql://" (or "postgres://") URL.
  std::string db = "yorla.db";
  /// SQLite: fsync at every commit (power-cut safe) rather than at checkpoints (crash safe).
  bool sqliteFullSync = false;
  /// Event threads of the HTTP layer; each answers the requests of its connections, store work included.
  int threads = 16;
  int dbConnections = 16;
  std::string catalogue;  ///< a JSON file of shop entries; the built-in shop when empty
  std::string accessLog = "-";
  std::string logLevel = "info";
  double ratePerAddress = 50;
  double burstPerAddress = 100;
  double ratePerAccount = 20;
  double burstPerAccount = 40;
  std::size_t maxBody = 4096;
  int maxHeaders = 64;
  std::size_t maxHeaderBytes = 16 * 1024;
  int sessionDays = 30;
  int sessionsPerAccount = 10;
  /// How far race dates are believed (HeartRules' RaceClock).
  int clockSkewSeconds = 120;
  int offlineWindowHours = 24 * 7;
  int shortestRaceSeconds = 20;
  int keepAliveSeconds = 5;
  int requestTimeoutSeconds = 10;
  int connectionsPerAddress = 64;
  int maxConnections = 10000;
  /// Networks of the reverse proxies whose X-Forwarded-For names the client.
  std::vector<std::string> trustedProxies;
  /// Where Prometheus metrics are served; no listener when `metricsPort` is -1.
  std::string metricsHost = "127.0.0.1";
  int metricsPort = -1;
  bool secureCookie = false;
  /// The game binary that replays race records (`--verifier`); empty: "yorla" beside this program.
  std::string verifier;
  /// off, log or enforce: what a replay's verdict does (records of versions it cannot replay are at most logged).
  std::string verifyRaces = "enforce";
  int verifyWorkers = 2;
  int verifyQueue = 256;
};

/// Reads the settings: the defaults, then a config file (`--config FILE`, or YORLA_SERVER_CONFIG), then YORLA_SERVER_*
/// variables of `environment` ("NAME=value" texts), then the command line `args` (after the program name): the
/// later wins. On a bad setting returns nothing and sets `error` to one line naming where it came from; `--help`
/// returns nothing with `error` empty and `help` set.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error, bool* help,
                                                const std::vector<std::string>& environment = {});

/// The text of --help.
std::string ServerUsage();

}  // namespace gameserver
