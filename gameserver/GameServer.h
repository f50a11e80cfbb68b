#pragma once
#include <memory>
#include <string>

#include "gameserver/ServerClock.h"
#include "gameserver/ServerOptions.h"

namespace gameserver {

class AccessLog;
class ApiServer;
class Database;
class GameService;

/// The whole server as the command line describes it: the store opened and migrated, the shop, the rules and
/// the HTTP front. Tests run it in-process with a clock of their own.
class GameServer {
 public:
  /// Throws (SqlError, std::runtime_error) when the store, the shop or the access log cannot be had.
  GameServer(const ServerOptions& options, const ServerClock& clock);
  ~GameServer();

  /// Listens; returns the port (the chosen one for port 0), or -1 when it cannot bind.
  int Start();
  void Stop();
  Database& database() { return *db_; }
  GameService& service() { return *service_; }

 private:
  ServerOptions options_;
  const ServerClock& clock_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<AccessLog> log_;
  std::unique_ptr<GameService> service_;
  std::unique_ptr<ApiServer> api_;
};

}  // namespace gameserver
