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
class HttpListener;
class MeteredDatabase;

/// The whole server as its settings describe it: the store opened and migrated, the shop, the rules, the API on its
/// HTTP listener and the metrics on theirs. Tests run it in-process with a clock of their own.
class GameServer {
 public:
  /// Throws (SqlError, std::runtime_error) when the store, the shop or the access log cannot be had.
  GameServer(const ServerOptions& options, const ServerClock& clock);
  ~GameServer();

  /// Listens (and serves the metrics, when asked); returns the API's port (the chosen one for port 0), or -1 with
  /// `error` saying which address could not be had and why.
  int Start(std::string* error = nullptr);
  void Stop();
  /// After the access log was moved away (SIGHUP): goes on in a new file under its name.
  void ReopenAccessLog();

  int metricsPort() const { return metricsPort_; }
  Database& database();
  GameService& service() { return *service_; }

 private:
  std::string RenderMetrics() const;

  ServerOptions options_;
  const ServerClock& clock_;
  std::unique_ptr<MeteredDatabase> db_;
  std::unique_ptr<AccessLog> log_;
  std::unique_ptr<GameService> service_;
  std::unique_ptr<ApiServer> api_;
  std::unique_ptr<HttpListener> http_;
  std::unique_ptr<HttpListener> metricsHttp_;
  int metricsPort_ = -1;
};

}  // namespace gameserver
