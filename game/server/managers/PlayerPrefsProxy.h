#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/Object.h"
#include "engine/platform/WebRequests.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/Subject.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/ApiConstants.h"
#include "game/server/managers/ProxyRequest.h"
#include "game/server/managers/WebPolling.h"
#include "game/server/YorlaAPIModel.h"

namespace YorlaAPI {

/// What one flush of the request log came to (for whoever waits for it; the game does not).
struct FlushOutcome {
  /// The ping reached the server.
  bool reachedServer = false;
  /// Entries taken out of the store for this upload.
  int total = 0;
  /// Entries the server accepted, in order, before the first failure.
  int uploaded = 0;
};

/// Sits between YorlaAPINetworkManager and the server. Routes each request: the paths of the registered local
/// handlers (heart and item requests) are answered at once on the device from a copy of the account kept in the
/// preference store, and logged; every other request goes to the server over HTTP. The log is uploaded later by
/// FlushLog, one request after another, and the account is then fetched again so the server's view wins.
///
/// Keeps the device copy of the account under "user", "user_state" and "user_tier" in step with the model, and the
/// request log under "log" (a stored log that cannot be read is kept aside under "log_unreadable" before the
/// log is written again, so nothing is silently lost). Main thread only; answers from the server arrive through the
/// engine's frame (the proxy keeps the web polled while it lives). Answers that arrive after the proxy is gone are
/// dropped.
class PlayerPrefsProxy {
 public:
  using BodyCallback = std::function<void(bool success, std::optional<std::string> body)>;
  struct HandlerClass {
    std::string className;
    std::function<std::unique_ptr<ProxyRequestHandler>()> make;
  };

  /// Builds the handler tables from every registered handler class and starts mirroring the model's account to the
  /// device. Two classes declaring the same path for the same method are a configuration error: logged as an Error
  /// and thrown as std::logic_error. `_apimodel` may be null (nothing is mirrored and fetched accounts go nowhere).
  explicit PlayerPrefsProxy(YorlaAPIModel* _apimodel);
  ~PlayerPrefsProxy();
  PlayerPrefsProxy(const PlayerPrefsProxy&) = delete;
  PlayerPrefsProxy& operator=(const PlayerPrefsProxy&) = delete;

  /// Routes a GET of the relative path `url` (see the class comment). T is a record, ShopItemList or Unit.
  template <class T>
  void MediateGetRequest(const std::string& url, Callback<T> callback, int retryCount = 0);
  /// Routes a POST of the relative path `url` with `form`.
  template <class T>
  void MediatePostRequest(const std::string& url, const Form& form, Callback<T> callback);

  /// Transport of a GET to the full URL `url`. A network error logs "Error: " and the error text, is retried after
  /// 3 s while `retryCount` > 0, and otherwise answers (false, no text) without an OnGetResponse event. An HTTP
  /// answer emits one OnGetResponse event, then answers (status in 200..299, body).
  void SendGetRequestToHost(const std::string& url, BodyCallback callback, int retryCount = 0);
  /// Transport of a POST of `form` (members as form fields in order: integers in decimal, booleans "True"/"False",
  /// texts unchanged) to the full URL `url`. Every completion emits one OnGetResponse event; a network error logs
  /// "Error: " and the error text and answers (false, no text).
  void SendPostRequestToHost(const std::string& url, const Form& form, BodyCallback callback);

  /// Fetches the account from the server ("v1/me", never answered locally, never logged) into the model; the
  /// callback may be empty. An answer that is no account counts as a failure and leaves the model as it was.
  void FetchUserData(Callback<User> callback);

  /// Keeps the id token under "idtoken" in the protected credential store (never in the preference store or a log).
  void SetupIDToken(const std::string& token);
  /// Appends one entry to the stored request log.
  void WriteLog(const ProxyLog& log);
  /// Uploads the stored log after a ping (see the class comment); `done`, when given, hears how it went.
  void FlushLog(std::function<void(const FlushOutcome&)> done = nullptr);
  /// Uploads `logList` from `idx` on, strictly one entry after another; stops at the first failure; then fetches
  /// the account. Bypasses the handler tables and writes nothing to the log.
  void SendLogRequest(std::vector<ProxyLog> logList, std::size_t idx,
                      std::function<void(const FlushOutcome&)> done = nullptr);

  /// One event each time the server has answered (see the transports).
  engine::rx::Observable<Unit> OnGetResponse() const { return SubjectOnGetResponse.AsObservable(); }

  // The device copy of the account in the preference store. A getter gives null for a key that is missing, and (with
  // a Warning) for one that does not hold a readable record.
  static std::shared_ptr<User> GetUser();
  /// Writes "user", then the state and the tier (when present).
  static void SetUser(const User& us);
  static std::shared_ptr<UserState> GetUserState();
  static void SetUserState(const UserState& us);
  static void SetUserTier(const UserTier& ut);

  /// The tables: request path to handler class.
  const std::map<std::string, HandlerClass>& proxyGetRequestDictionary() const { return getHandlers_; }
  const std::map<std::string, HandlerClass>& proxyPostRequestDictionary() const { return postHandlers_; }

 private:
  struct Upload;
  void SendLogEntry(std::shared_ptr<Upload> upload);
  void OnGetAnswer(const std::string& url, const BodyCallback& callback, int retryCount, const engine::WebResponse& r);
  void OnPostAnswer(const std::string& url, const BodyCallback& callback, const engine::WebResponse& r);
  /// Runs `fn` only while this proxy lives.
  template <class Fn>
  auto WhileAlive(Fn fn);
  static std::string FullUrl(const std::string& path) { return ApiConstants::ApiHost() + "/" + path; }
  static void ConfigurationError(const std::string& className, const char* interface, const std::string& url);

  engine::Ref<YorlaAPIModel> aPIModel;
  std::map<std::string, HandlerClass> getHandlers_;
  std::map<std::string, HandlerClass> postHandlers_;
  engine::rx::Subject<Unit> SubjectOnGetResponse;
  engine::rx::CompositeDisposable subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WebPollingLease polling_;
};

namespace detail {

template <class T>
struct IsUnit : std::is_same<T, Unit> {};

/// A server answer read into T: null when the text is not JSON of T's shape. Unit takes any JSON object.
template <class T>
std::shared_ptr<T> ParseAnswer(const std::string& body) {
  if constexpr (IsUnit<T>::value) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    return j.is_object() ? std::make_shared<Unit>() : nullptr;
  } else {
    return ParseRecord<T>(body);
  }
}

}  // namespace detail

template <class Fn>
auto PlayerPrefsProxy::WhileAlive(Fn fn) {
  return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) mutable {
    if (alive.expired()) return;
    fn(std::forward<decltype(args)>(args)...);
  };
}

template <class T>
void PlayerPrefsProxy::MediateGetRequest(const std::string& url, Callback<T> callback, int retryCount) {
  if (auto it = getHandlers_.find(url); it != getHandlers_.end()) {
    auto handler = it->second.make();
    auto* get = dynamic_cast<IProxyGetRequest<T>*>(handler.get());
    if (!get) {
      ConfigurationError(it->second.className, "IProxyGetRequest", url);
      if (callback) callback(false, Nothing<T>());
      return;
    }
    if (!get->HandleRequest(callback)) return;
    WriteLog(ProxyLog(RequestType::GET, url, ""));
    return;
  }
  SendGetRequestToHost(
      FullUrl(url),
      [callback](bool success, std::optional<std::string> body) {
        std::shared_ptr<T> result = body ? detail::ParseAnswer<T>(*body) : nullptr;
        if (!result) result = Nothing<T>();
        if (callback) callback(success, result);
      },
      retryCount);
}

template <class T>
void PlayerPrefsProxy::MediatePostRequest(const std::string& url, const Form& form, Callback<T> callback) {
  if (auto it = postHandlers_.find(url); it != postHandlers_.end()) {
    auto handler = it->second.make();
    auto* post = dynamic_cast<IProxyPostRequest<T>*>(handler.get());
    if (!post) {
      ConfigurationError(it->second.className, "IProxyPostRequest", url);
      if (callback) callback(false, Nothing<T>());
      return;
    }
    if (!post->HandleRequest(form, callback)) return;
    WriteLog(ProxyLog(RequestType::POST, url, form.dump(-1, ' ', false, Form::error_handler_t::replace)));
    return;
  }
  SendPostRequestToHost(FullUrl(url), form, [callback](bool success, std::optional<std::string> body) {
    engine::Log::Info("Post response :: " + body.value_or(""));
    std::shared_ptr<T> result = body ? detail::ParseAnswer<T>(*body) : nullptr;
    if (!result) {
      engine::Log::Info("Response cannot be parsed!! Result will be default");
      result = Nothing<T>();
    }
    if (callback) callback(success, result);
  });
}

}  // namespace YorlaAPI
