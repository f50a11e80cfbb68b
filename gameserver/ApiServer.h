#pragma once
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

#include "gameserver/AccessLog.h"
#include "gameserver/GameService.h"
#include "gameserver/RateLimiter.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace gameserver {

/// The name of the session cookie.
inline constexpr const char* sessionCookieName = "yorla_session";

struct ApiLimits {
  double ratePerAddress = 50, burstPerAddress = 100;
  double ratePerAccount = 20, burstPerAccount = 40;
  std::size_t maxBody = 4096;
  int threads = 64;
  int keepAliveSeconds = 5;
  bool secureCookie = false;
};

/// The game's HTTP API over a GameService: routing by method and path, forms, the session cookie, rate limits,
/// JSON errors and the access log.
class ApiServer {
 public:
  ApiServer(GameService& service, const ServerClock& clock, AccessLog& log, ApiLimits limits);
  ~ApiServer();

  /// Binds (port 0: any free port) and serves on a thread of its own. Returns the port, or -1 when it cannot bind.
  int Start(const std::string& host, int port);
  /// Stops taking requests and waits for the ones in progress.
  void Stop();

 private:
  struct Route {
    bool needsSession;
    std::function<ApiReply(const Caller& who, const Form& form)> handle;
  };
  void AddRoutes();
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  ApiReply Answer(const httplib::Request& req, std::string* cookieOut);

  GameService& service_;
  const ServerClock& clock_;
  AccessLog& log_;
  ApiLimits limits_;
  RateLimiter perAddress_;
  RateLimiter perAccount_;
  std::unordered_map<std::string, Route> routes_;           // "GET /v1/me"
  std::unordered_map<std::string, std::string> methodsOf_;  // "/v1/me" -> "GET"
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

}  // namespace gameserver
