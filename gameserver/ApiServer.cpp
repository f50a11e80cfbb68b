#include "gameserver/ApiServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

namespace gameserver {
namespace {

using Steady = std::chrono::steady_clock;

/// What one request carries from routing to the access log; httplib runs both on the same worker thread.
struct RequestTrace {
  Steady::time_point start;
  std::int64_t account = 0;
  std::string error;
};
thread_local RequestTrace trace;

std::string CookieValue(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::size_t b = at;
    while (b < end && header[b] == ' ') ++b;
    const std::size_t eq = header.find('=', b);
    if (eq != std::string::npos && eq < end && header.compare(b, eq - b, name) == 0)
      return header.substr(eq + 1, end - eq - 1);
    at = end + 1;
  }
  return {};
}

void Send(httplib::Response& res, const ApiReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, "application/json");
  trace.error = reply.error;
  if (reply.account) trace.account = reply.account;
}

/// The query of a request target, after "?" (httplib's own parse mixes it with the body's fields).
std::string_view QueryOf(const std::string& target) {
  const auto q = target.find('?');
  return q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
}

}  // namespace

ApiServer::ApiServer(GameService& service, const ServerClock& clock, AccessLog& log, ApiLimits limits)
    : service_(service),
      clock_(clock),
      log_(log),
      limits_(limits),
      perAddress_(limits.ratePerAddress, limits.burstPerAddress),
      perAccount_(limits.ratePerAccount, limits.burstPerAccount),
      http_(std::make_unique<httplib::Server>()) {
  AddRoutes();
  auto& s = *http_;
  const int threads = limits_.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_payload_max_length(limits_.maxBody);
  s.set_keep_alive_max_count(1000);
  s.set_keep_alive_timeout(limits_.keepAliveSeconds);
  s.set_read_timeout(5);
  s.set_write_timeout(5);
  s.set_tcp_nodelay(true);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    trace = RequestTrace{Steady::now(), 0, {}};
    if (perAddress_.Allow(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("Retry-After", std::to_string(perAddress_.RetryAfter()));
    Send(res, ErrorReply(429, "rate_limited", "too many requests from this address"));
    return httplib::Server::HandlerResponse::Handled;
  });
  const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); };
  s.Get(".*", dispatch);
  s.Post(".*", dispatch);
  // Whatever httplib answers on its own (a body too large, an unknown method) is answered in JSON as well.
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const char* code = res.status == 413 ? "body_too_large" : res.status == 404 ? "not_found" : "bad_request";
    Send(res, ErrorReply(res.status, code, "the request was refused (HTTP " + std::to_string(res.status) + ")"));
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "yorla-server: request failed: %s\n", what.c_str());
    Send(res, ErrorReply(503, "unavailable", "the server cannot answer now; try again"));
  });
  s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    AccessLog::Entry e;
    e.time = YorlaAPI::FormatTimeText(clock_.Now());
    e.address = req.remote_addr;
    e.method = req.method;
    e.path = req.path;  // never the query: the sign-in's carries the id token
    e.status = res.status;
    e.milliseconds = std::chrono::duration<double, std::milli>(Steady::now() - trace.start).count();
    e.account = trace.account;
    e.bytes = res.body.size();
    e.error = trace.error;
    log_.Write(e);
    // A request httplib refuses before routing (a malformed request line) must not inherit this one's account.
    trace = RequestTrace{Steady::now(), 0, {}};
  });
}

ApiServer::~ApiServer() { Stop(); }

void ApiServer::AddRoutes() {
  const auto add = [this](const std::string& method, const std::string& path, bool needsSession, auto handle) {
    routes_[method + " " + path] = Route{needsSession, std::move(handle)};
    methodsOf_[path] = method;
  };
  GameService& s = service_;
  add("GET", "/ping", false, [](const Caller&, const Form&) {
    ApiReply pong;
    pong.body = R"({"message":"pong"})";
    return pong;
  });
  add("GET", "/v1/me", true, [&s](const Caller& a, const Form&) { return s.Me(a); });
  add("POST", "/v1/use-heart", true, [&s](const Caller& a, const Form& f) { return s.UseHeart(a, f); });
  add("GET", "/v1/acquire-heart", true, [&s](const Caller& a, const Form&) { return s.AcquireHeart(a); });
  add("GET", "/v1/heart-free-expired", true, [&s](const Caller& a, const Form&) { return s.HeartFreeExpired(a); });
  add("POST", "/v1/change-user-name", true, [&s](const Caller& a, const Form& f) { return s.ChangeName(a, f); });
  add("POST", "/v1/tier-update", true, [&s](const Caller& a, const Form& f) { return s.TierUpdate(a, f); });
  add("GET", "/v1/top-100", true, [&s](const Caller& a, const Form&) { return s.TopHundred(a); });
  add("POST", "/v1/claim-tier-reward", true, [&s](const Caller& a, const Form& f) { return s.ClaimTierReward(a, f); });
  add("POST", "/v1/refill-hearts-by-ad", true, [&s](const Caller& a, const Form&) { return s.RefillHeartsByAd(a); });
  add("GET", "/v1/shop-items", true, [&s](const Caller& a, const Form&) { return s.ShopItems(a); });
  add("POST", "/v1/purchase-item", true, [&s](const Caller& a, const Form& f) { return s.PurchaseItem(a, f); });
  add("POST", "/v1/use-item", true, [&s](const Caller& a, const Form& f) { return s.UseItem(a, f); });
  add("POST", "/v1/claim-tutorial-reward", true,
      [&s](const Caller& a, const Form&) { return s.ClaimTutorialReward(a); });
}

ApiReply ApiServer::Answer(const httplib::Request& req, std::string* cookieOut) {
  std::string path = req.path;
  const bool login = path == "/afauth/register-by-id-token/" || path == "/afauth/register-by-id-token";
  if (login && req.method != "GET") return ErrorReply(405, "method_not_allowed", "use GET for " + path);
  std::string why;
  if (login) {
    const auto query = Form::Parse(QueryOf(req.target), &why);
    if (!query) return ErrorReply(400, "bad_query", why);
    const auto token = query->Text("id_token");
    if (!token || token->empty()) return ErrorReply(400, "no_id_token", "id_token is missing");
    const std::string name(query->Text("default_name").value_or(""));
    ApiReply reply = service_.Login(std::string(*token), name, CookieValue(req, sessionCookieName));
    *cookieOut = reply.sessionCookie;
    return reply;
  }
  const auto route = routes_.find(req.method + " " + path);
  if (route == routes_.end()) {
    if (const auto m = methodsOf_.find(path); m != methodsOf_.end())
      return ErrorReply(405, "method_not_allowed", "use " + m->second + " for " + path);
    return ErrorReply(404, "not_found", "no such path: " + path);
  }
  std::optional<Form> form = Form();
  if (req.method == "POST") {
    const std::string type = req.get_header_value("Content-Type");
    if (!req.body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0)
      return ErrorReply(415, "bad_content_type", "send the form as application/x-www-form-urlencoded");
    form = Form::Parse(req.body, &why);
  } else if (!QueryOf(req.target).empty()) {
    form = Form::Parse(QueryOf(req.target), &why);
  }
  if (!form) return ErrorReply(400, "bad_form", why);
  Caller who(0);
  if (route->second.needsSession) {
    const std::string cookie = CookieValue(req, sessionCookieName);
    if (cookie.empty()) return ErrorReply(401, "no_session", "sign in first");
    // The session is looked up inside the operation's transaction; the account's rate limit is asked there.
    who = Caller::OfSession(cookie, [this](std::int64_t account) -> RuleResult {
      if (perAccount_.Allow(std::to_string(account))) return std::nullopt;
      return Refusal{429, "rate_limited", "too many requests from this account"};
    });
  }
  return route->second.handle(who, *form);
}

void ApiServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
  std::string cookie;
  const ApiReply reply = Answer(req, &cookie);
  if (reply.status == 429) res.set_header("Retry-After", "1");
  if (!cookie.empty()) {
    std::string header = std::string(sessionCookieName) + "=" + cookie +
                         "; Max-Age=" + std::to_string(service_.sessionLifetime().count()) +
                         "; Path=/; HttpOnly; SameSite=Lax";
    if (limits_.secureCookie) header += "; Secure";
    res.set_header("Set-Cookie", header);
  }
  Send(res, reply);
}

int ApiServer::Start(const std::string& host, int port) {
  const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound < 0) return -1;
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  for (int i = 0; i < 2000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void ApiServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace gameserver
