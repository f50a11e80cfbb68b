#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "gameserver/AccessLog.h"
#include "gameserver/GameService.h"
#include "gameserver/HttpMessage.h"
#include "gameserver/Metrics.h"
#include "gameserver/RateLimiter.h"
#include "gameserver/TrustedProxies.h"

namespace gameserver {

/// The name of the session cookie.
inline constexpr const char* sessionCookieName = "yorla_session";

struct ApiLimits {
  double ratePerAddress = 50, burstPerAddress = 100;
  double ratePerAccount = 20, burstPerAccount = 40;
  bool secureCookie = false;
  TrustedProxies proxies;
};

/// The game's HTTP API over a GameService: routing by method and path, forms, the session cookie, the client's
/// address behind trusted proxies, rate limits, JSON errors, the access log and the request metrics. It answers whole
/// requests and knows nothing of sockets, so any HTTP layer (and a test) can drive it.
class ApiServer {
 public:
  /// `probeStore` throws when the store cannot be reached; the readiness path answers 503 then.
  ApiServer(GameService& service, AccessLog& log, ApiLimits limits, std::function<void()> probeStore);

  HttpResponse Handle(const HttpRequest& req);
  Metrics& metrics() { return metrics_; }

  /// Every path the API answers, with its method.
  const std::unordered_map<std::string, std::string>& paths() const { return methodsOf_; }

 private:
  struct Route {
    bool needsSession;
    std::function<ApiReply(const Caller& who, const Form& form)> handle;
  };
  /// What one request gathers on its way to the access log.
  struct Trace {
    std::string client;
    std::int64_t account = 0;
  };
  /// Fills the route tables; returns their paths, which the metrics count by.
  std::vector<std::string> AddRoutes();
  ApiReply Answer(const HttpRequest& req, Trace& trace, HttpResponse& res);
  ApiReply Limited(const char* scope, RateLimiter& limiter, HttpResponse& res);

  GameService& service_;
  AccessLog& log_;
  ApiLimits limits_;
  std::function<void()> probeStore_;
  RateLimiter perAddress_;
  RateLimiter perAccount_;
  std::unordered_map<std::string, Route> routes_;           // "GET /v1/me"
  std::unordered_map<std::string, std::string> methodsOf_;  // "/v1/me" -> "GET"
  Metrics metrics_;
};

}  // namespace gameserver
