#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gameserver {

/// The command line of yorla-server. Every option has a default, so `yorla-server` alone runs a server.
struct ServerOptions {
  std::string host = "127.0.0.1";
  /// 0 picks a free port (printed at start).
  int port = 8080;
  /// A SQLite file, or a "postgresql://" (or "postgres://") URL.
  std::string db = "yorla.db";
  /// SQLite: fsync at every commit (power-cut safe) rather than at checkpoints (crash safe).
  bool sqliteFullSync = false;
  int threads = 64;
  int dbConnections = 16;
  std::string catalogue;  ///< a JSON file of shop entries; the built-in shop when empty
  std::string accessLog = "-";
  double ratePerAddress = 50;
  double burstPerAddress = 100;
  double ratePerAccount = 20;
  double burstPerAccount = 40;
  std::size_t maxBody = 4096;
  int sessionDays = 30;
  int sessionsPerAccount = 10;
  /// How far race dates are believed (HeartRules' RaceClock).
  int clockSkewSeconds = 120;
  int offlineWindowHours = 24 * 7;
  int shortestRaceSeconds = 20;
  int keepAliveSeconds = 5;
  bool secureCookie = false;
};

/// Parses the arguments after the program name. On a bad command line returns nothing and sets `error` to one
/// line; `--help` returns nothing with `error` empty and `help` set.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string* error, bool* help);

/// The text of --help.
std::string ServerUsage();

}  // namespace gameserver
