/*
 * Turns a parsed HTTP request into a response. Handle finds the client's address, lets Answer
 * produce the reply, and then records metrics and an access log line even when Answer threw.
 * Answer refuses step by step before any game rule runs: the parser's refusal, the address limit,
 * path, method, form, request id and missing cookie. What passes goes to the route's handler,
 * which calls the game service; the sign-in has a branch of its own because it sets the cookie.
 * AddRoutes fills the route tables during construction, and Answer only reads them.
 */
#include "gameserver/ApiServer.h"

#include <chrono>

#include "gameserver/ServerLog.h"

namespace gameserver {
namespace {

using Steady = std::chrono::steady_clock;

constexpr const char* loginPath = "/afauth/register-by-id-token/";

// Walks the pairs between semicolons and returns the first match, or an empty text when there is
// none. For "b" in "a=1; b=2" the first pair ends at 3, the second starts at 4, its space is
// skipped, "=" is found at 6 and the value is "2".
std::string CookieValue(std::string_view header, const std::string& name) {
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::size_t b = at;
    while (b < end && header[b] == ' ') ++b;
    const std::size_t eq = header.find('=', b);
    // The search for "=" can run past this pair: in "x; b=2" the one found from x belongs to b.
    // Requiring it before `end` skips x instead of misreading it.
    if (eq != std::string::npos && eq < end && header.compare(b, eq - b, name) == 0)
      return std::string(header.substr(eq + 1, end - eq - 1));
    at = end + 1;
  }
  return {};
}

}  // namespace

// Members are initialized in the order of their declaration, not of this list. So limits_ has to
// be declared before the two limiters that read it, and the route tables before metrics_, whose
// initializer fills them.
ApiServer::ApiServer(GameService& service, AccessLog& log, ApiLimits limits, std::function<void()> probeStore)
    : service_(service),
      log_(log),
      limits_(std::move(limits)),
      probeStore_(std::move(probeStore)),
      perAddress_(limits_.ratePerAddress, limits_.burstPerAddress),
      perAccount_(limits_.ratePerAccount, limits_.burstPerAccount),
      metrics_(AddRoutes()) {}

std::vector<std::string> ApiServer::AddRoutes() {
  const auto add = [this](const std::string& method, const std::string& path, bool needsSession, auto handle) {
    routes_[method + " " + path] = Route{needsSession, std::move(handle)};
    // One method per path: adding a path again with another method would make the first one answer
    // 405.
    methodsOf_[path] = method;
  };
  // The handlers capture this reference, which binds them to the service itself and not to a local
  // copy. They stay usable after this function returns, as long as the service lives.
  GameService& s = service_;
  add("GET", "/ping", false, [](const Caller&, const Form&) {
    ApiReply pong;
    pong.body = R"({"message":"pong"})";
    return pong;
  });
  // Readiness, unlike /ping (liveness), needs the store: a balancer sends no players to a server that cannot keep
  // their changes.
  add("GET", "/ready", false, [this](const Caller&, const Form&) {
    // The probe reports failure by throwing; returning at all counts as ready. Catching it here
    // logs a warning instead of the error Handle would log.
    try {
      probeStore_();
    } catch (const std::exception& e) {
      ServerLog::Warning(std::string("not ready: ") + e.what());
      return ErrorReply(503, "unavailable", "the store cannot be reached");
    }
    ApiReply ready;
    ready.body = R"({"message":"ready"})";
    return ready;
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
  add("POST", "/v1/race-record", true, [&s](const Caller& a, const Form& f) { return s.RaceRecord(a, f); });
  add("POST", "/v1/claim-tutorial-reward", true,
      [&s](const Caller& a, const Form&) { return s.ClaimTutorialReward(a); });
  // The sign-in reads its query and the cookie itself (Answer); listed so that methods and metrics know it.
  methodsOf_[loginPath] = "GET";
  // The same path without its final slash is accepted too.
  methodsOf_[std::string(loginPath).substr(0, std::string(loginPath).size() - 1)] = "GET";
  std::vector<std::string> paths;
  for (const auto& [path, method] : methodsOf_) paths.push_back(path);
  return paths;
}

HttpResponse ApiServer::Handle(const HttpRequest& req) {
  const auto start = Steady::now();
  // Made outside the try block, so the log line has the client's address even if answering fails.
  Trace trace{limits_.proxies.ClientOf(req.peer, req.Headers("X-Forwarded-For"))};
  HttpResponse res;
  ApiReply reply;
  try {
    reply = Answer(req, trace, res);
  } catch (const std::exception& e) {
    ServerLog::Error("request failed: " + req.method + " " + req.path + ": " + e.what());
    reply = ErrorReply(503, "unavailable", "the server cannot answer now; try again");
  }
  res.status = reply.status;
  res.body = std::move(reply.body);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  metrics_.Request(req.path, res.status, seconds);
  AccessLog::Entry e;
  e.address = trace.client;
  e.method = req.method;
  e.path = req.path;  // never the query: the sign-in's carries the id token
  e.status = res.status;
  e.milliseconds = seconds * 1000;
  e.account = reply.account ? reply.account : trace.account;
  e.bytes = res.body.size();
  e.error = reply.error;
  log_.Write(e);
  return res;
}

ApiReply ApiServer::Limited(const char* scope, RateLimiter& limiter, HttpResponse& res) {
  metrics_.RateLimited(scope);
  res.headers.emplace_back("Retry-After", std::to_string(limiter.RetryAfter()));
  return ErrorReply(429, "rate_limited", std::string("too many requests from this ") + scope);
}

ApiReply ApiServer::Answer(const HttpRequest& req, Trace& trace, HttpResponse& res) {
  if (req.refusal) return ErrorReply(req.refusal->status, req.refusal->code, req.refusal->message);
  // Asked before the path is looked up, so requests for unknown paths use up the address's
  // allowance too.
  if (!perAddress_.Allow(trace.client)) return Limited("address", perAddress_, res);
  const std::string& path = req.path;
  const auto method = methodsOf_.find(path);
  if (method == methodsOf_.end()) return ErrorReply(404, "not_found", "no such path: " + path);
  if (req.method != method->second) {
    res.headers.emplace_back("Allow", method->second);
    return ErrorReply(405, "method_not_allowed", "use " + method->second + " for " + path);
  }
  std::string why;
  // Only the two sign-in spellings get here, since other paths under this prefix were refused
  // above. They have no entry in routes_, so this branch must return before the lookup below,
  // which would throw.
  if (path.rfind("/afauth/", 0) == 0) {
    const auto query = Form::Parse(req.query, &why);
    if (!query) return ErrorReply(400, "bad_query", why);
    const auto token = query->Text("id_token");
    if (!token || token->empty()) return ErrorReply(400, "no_id_token", "id_token is missing");
    const std::string name(query->Text("default_name").value_or(""));
    ApiReply reply = service_.Login(std::string(*token), name, CookieValue(req.Header("Cookie"), sessionCookieName));
    if (!reply.sessionCookie.empty()) {
      std::string cookie = std::string(sessionCookieName) + "=" + reply.sessionCookie +
                           "; Max-Age=" + std::to_string(service_.sessionLifetime().count()) +
                           "; Path=/; HttpOnly; SameSite=Lax";
      // Browsers don't send a Secure cookie over plain HTTP, so a server reached that way needs
      // the setting off.
      if (limits_.secureCookie) cookie += "; Secure";
      res.headers.emplace_back("Set-Cookie", std::move(cookie));
    }
    return reply;
  }
  // The lookup can't miss: the path and method just matched methodsOf_, which is filled together
  // with routes_.
  const Route& route = routes_.at(req.method + " " + path);
  // Starts as an empty form, which is what a GET without a query hands its handler. A POST's query
  // is not looked at.
  std::optional<Form> form = Form();
  if (req.method == "POST") {
    const std::string_view type = req.Header("Content-Type");
    // Comparing only the start lets a parameter such as "; charset=UTF-8" follow. An empty body
    // needs no type, for the POST routes that take no fields.
    if (!req.body.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0)
      return ErrorReply(415, "bad_content_type", "send the form as application/x-www-form-urlencoded");
    form = Form::Parse(req.body, &why);
  } else if (!req.query.empty()) {
    form = Form::Parse(req.query, &why);
  }
  if (!form) return ErrorReply(400, "bad_form", why);
  // A request's identity is the client's text: held to a short plain name before the store sees it.
  const auto requestId = form->Text(AnsweredRequests::field);
  if (requestId)
    if (auto problem = AnsweredRequests::Problem(*requestId)) return ErrorReply(400, "bad_request_id", *problem);
  Caller who(0);
  if (route.needsSession) {
    const std::string cookie = CookieValue(req.Header("Cookie"), sessionCookieName);
    if (cookie.empty()) return ErrorReply(401, "no_session", "sign in first");
    // The session is looked up inside the operation's transaction, and the account's rate limit is asked there.
    who = Caller::OfSession(cookie, [this](std::int64_t account) -> RuleResult {
      // Keyed by account and not by cookie, so several sessions of one account share one
      // allowance.
      if (perAccount_.Allow(std::to_string(account))) return std::nullopt;
      return Refusal{429, "rate_limited", "too many requests from this account"};
    });
  }
  if (requestId) who.requestId = std::string(*requestId);
  // "Yorla/1.0.0": which game it says it is decides how strictly its races are judged.
  if (const std::string_view agent = req.Header("User-Agent"); agent.rfind("Yorla/", 0) == 0)
    who.clientVersion = std::string(agent.substr(6, std::min<std::size_t>(agent.size() - 6, 32)));
  ApiReply reply = route.handle(who, *form);
  // The refusal made in the callback above comes back as an ordinary reply, known by its status
  // and code. The callback has no hold of the response, so the metric and the Retry-After header
  // are added here.
  if (reply.status == 429 && reply.error == "rate_limited") {
    metrics_.RateLimited("account");
    res.headers.emplace_back("Retry-After", std::to_string(perAccount_.RetryAfter()));
  }
  return reply;
}

}  // namespace gameserver
