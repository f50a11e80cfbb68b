#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/WebRequests.h"
#include "gameserver/HttpMessage.h"

namespace embedded {

/// The engine's web requests answered by a request handler in this process instead of a network, so the game's HTTP
/// client (its proxy, its log, every caller) runs exactly as it does against a server, with no socket at all. Each
/// request becomes a whole `HttpRequest` (method, the URL's path and query, the form as the body with its content
/// type, and the cookies the handler set before, as a browser sends them); the handler runs at the next Poll and its
/// answer is delivered there, on the main thread, a frame after it was asked as a network's would be. The host of
/// the URL is not looked at: every request goes to the handler. Main thread only.
class InProcessWebRequests final : public engine::WebRequests {
 public:
  using Handler = std::function<gameserver::HttpResponse(const gameserver::HttpRequest&)>;

  explicit InProcessWebRequests(Handler handler);

  void Get(const std::string& url, engine::WebCallback callback) override;
  void PostForm(const std::string& url, const engine::FormFields& fields, engine::WebCallback callback) override;
  /// Answers every request made before this call, in the order they were made; those made by its callbacks wait for
  /// the next one.
  void Poll() override;
  int InFlight() const override;
  bool AnswersByTheNextPoll() const override { return true; }

  /// "name=value; ..." as the next request sends it (tests). Kept for this process only: the service hands a new
  /// session to every sign-in, which each launch makes.
  std::string CookieHeader() const;

 private:
  struct Pending {
    gameserver::HttpRequest request;
    engine::WebCallback callback;
  };
  void Add(std::string method, const std::string& url, std::string body, engine::WebCallback callback);
  void KeepCookies(const gameserver::HttpResponse& response);

  Handler handler_;
  std::vector<Pending> pending_;
  int answering_ = 0;
  std::map<std::string, std::string> cookies_;
};

}  // namespace embedded
