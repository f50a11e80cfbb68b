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
#include "game/network/ProxyRequest.h"
#include "game/network/RequestLog.h"
#include "game/network/ServerAnswer.h"
#include "game/network/WebPolling.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/ApiConstants.h"
#include "game/server/YorlaAPIModel.h"

namespace YorlaAPI {

/// What one flush of the request log came to (for whoever waits for it; the game does not).
struct FlushOutcome {
  /// The ping reached the server.
  bool reachedServer = false;
  /// Entries waiting when the upload began.
  int total = 0;
  /// Entries the server accepted (2xx), in order; entries logged during the upload count too.
  int uploaded = 0;
  /// Entries the server refused (4xx), moved under "log_refused".
  int refused = 0;
  /// Entries still waiting when the upload ended: the server did not answer the first of them.
  int left = 0;
};

/// A refusal of the server: the request's path (such as "v1/use-heart") and the code of its error ("no_race").
struct ServerRefusal {
  std::string path;
  std::string code;
};

/// Sits between YorlaAPINetworkManager and the server. Routes each request: the paths of the registered local
/// handlers (heart and item requests) are answered at once on the device from a copy of the account kept in the
/// preference store, and logged; every other request goes to the server over HTTP. The log (RequestLog) is uploaded
/// later by FlushLog, one request after another, and once it is empty the account is fetched again so the server's
/// view wins.
///
/// Keeps the device copy of the account under "user", "user_state" and "user_tier" in step with the model. A request
/// answered on the device changes the stored state and logs itself in one transaction of the store: when the store
/// cannot write, the request is refused and nothing is spent. Main thread only; answers from the server arrive
/// through the engine's frame (the proxy keeps the web polled while it lives). Answers that arrive after the proxy
/// is gone are dropped.
class PlayerPrefsProxy {
 public:
  using BodyCallback = std::function<void(bool success, std::optional<std::string> body)>;
  using AnswerCallback = std::function<void(const engine::WebResponse&)>;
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
  /// Routes a POST of the relative path `url` with `form`. A request the server answers that must outlive a quit
  /// (IsKeptUntilAnswered: a race's result) goes through the log, named, and is answered when the upload reaches it.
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
  /// callback may be empty. An answer that is no account (no integer "id"), or another account than the one signed
  /// in (by NoteSignIn, else the device's), counts as a failure and leaves the model and the device copy as they were.
  void FetchUserData(Callback<User> callback);
  /// A sign-in answered `account`: from now on it is the account answers must be about. When the device copy holds
  /// another one, the copy follows the sign-in.
  void NoteSignIn(const User& account);

  /// Keeps the id token under "idtoken" in the protected credential store (never in the preference store or a log).
  void SetupIDToken(const std::string& token);
  /// Appends one entry, as it is, to the stored request log; false (with one log line) when the store could not
  /// keep it.
  bool WriteLog(const ProxyLog& log);
  /// Uploads the stored log after a ping, strictly one entry after another, each leaving the store only once the
  /// server has answered it: a 2xx answer that reads as the operation's record removes it, a 4xx refusal moves it
  /// under "log_refused" with the answer, and no answer (a network failure, a time-out, a 5xx, a 2xx that is no
  /// record, 408 and 429, which say "later") stops the upload with that entry and all after it kept, in order, for
  /// the next one. A 401 says the server lost the session, not that it refuses the entry: the upload signs in again
  /// with the stored identity (once) and sends the entry again, or, when that fails or answers another account,
  /// stops as without an answer. Entries logged meanwhile go after them and are sent by the same upload. When the
  /// log is empty at the end, the account is fetched. One upload at a time: a flush asked for while one runs joins
  /// it, and `done` hears how that one went.
  void FlushLog(std::function<void(const FlushOutcome&)> done = nullptr);
  /// True while an upload runs.
  bool Uploading() const { return upload_ != nullptr; }

  /// Whether a POST of `url` is sent through the log rather than straight to the server: the tier update, which a
  /// player quitting right after the race must not lose, and which the log keeps after the race's heart.
  static bool IsKeptUntilAnswered(const std::string& url);

  /// One event each time the server has answered (see the transports).
  engine::rx::Observable<Unit> OnGetResponse() const { return SubjectOnGetResponse.AsObservable(); }
  /// One event each time the server refuses a request (a 4xx answer that names its error), sent now or from the log.
  engine::rx::Observable<ServerRefusal> OnRefused() const { return SubjectOnRefused.AsObservable(); }

  // The device copy of the account in the preference store. A getter gives null for a key that is missing, and (with
  // a Warning) for one that does not hold a readable record. A setter returns false, with a Warning, when the store
  // could not write; the copy is then as it was.
  static std::shared_ptr<User> GetUser();
  /// Writes "user", then the state and the tier (when present), in one transaction.
  static bool SetUser(const User& us);
  static std::shared_ptr<UserState> GetUserState();
  static bool SetUserState(const UserState& us);
  static bool SetUserTier(const UserTier& ut);

  /// The tables: request path to handler class.
  const std::map<std::string, HandlerClass>& proxyGetRequestDictionary() const { return getHandlers_; }
  const std::map<std::string, HandlerClass>& proxyPostRequestDictionary() const { return postHandlers_; }

 private:
  struct Upload;
  class EntryKeeper;
  /// Logs a POST (named) and uploads the log; `answered` hears the server's answer to it when the upload reaches
  /// it, or (false, no text) when the upload ends without one (the entry then waits for the next upload). One the
  /// store cannot keep is sent straight away, named all the same.
  void SendKept(const std::string& url, const Form& form, BodyCallback answered);
  /// Hands the answer to `entry` to whoever waits for it (SendKept), if anyone.
  void DeliverAnswer(const ProxyLog& entry, bool success, std::optional<std::string> body);
  /// Runs a local handler for `request` with a keeper; true when it accepted (and the request is kept, named).
  bool AnswerLocally(ProxyRequestHandler& handler, const std::string& className, const ProxyLog& request,
                     const std::function<bool()>& handle);
  /// Sends the oldest pending entry of the log, or ends the upload when there is none.
  void SendLogRequest();
  void OnLogAnswer(const ProxyLog& entry, const engine::WebResponse& r);
  /// Ends the upload with entries left: the answered head is folded out of the stored log.
  void StopUpload();
  /// Signs in with the stored id token; true when the server answered the device's own account.
  void SignInAgain(std::function<void(bool signedIn)> done);
  void FinishUpload();
  /// What every answer of the server says besides its record: its clock, and a refusal's code.
  void NoteAnswer(const std::string& url, const engine::WebResponse& r);
  /// The transports with the whole answer (status included).
  void GetFromHost(const std::string& url, int retryCount, AnswerCallback onAnswer);
  void PostToHost(const std::string& url, const Form& form, AnswerCallback onAnswer);
  /// Runs `fn` only while this proxy lives.
  template <class Fn>
  auto WhileAlive(Fn fn);
  static std::string FullUrl(const std::string& path) { return ApiConstants::ApiHost() + "/" + path; }
  static void ConfigurationError(const std::string& className, const char* interface, const std::string& url);
  /// "Post response :: " and the body, cut to a few KB.
  static void LogPostResponse(const std::optional<std::string>& body);

  engine::Ref<YorlaAPIModel> aPIModel;
  std::map<std::string, HandlerClass> getHandlers_;
  std::map<std::string, HandlerClass> postHandlers_;
  engine::rx::Subject<Unit> SubjectOnGetResponse;
  engine::rx::Subject<ServerRefusal> SubjectOnRefused;
  engine::rx::CompositeDisposable subscriptions_;
  RequestLog log_;
  std::shared_ptr<Upload> upload_;
  /// Who waits for the answer to a kept request, by its name.
  std::map<std::string, BodyCallback> awaited_;
  std::optional<std::int64_t> signedIn_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  WebPollingLease polling_;
};

namespace detail {

/// What an answer gives the caller: a 2xx gives the operation's record, or is no success when it is none (a captive
/// portal's page, an empty purchase); any other status is a failure that still carries what its body reads as. The
/// record is null when the body reads as none.
template <class T>
std::pair<bool, std::shared_ptr<T>> Outcome(bool success, const std::optional<std::string>& body) {
  if (!body) return {false, nullptr};
  if (success) {
    auto record = ReadAnswer<T>(*body);
    if (!record) engine::Log::Warning("The server's answer is not the operation's record; taken as a failure");
    return {record != nullptr, record};
  }
  if constexpr (std::is_same_v<T, Unit>)
    return {false, nlohmann::json::parse(*body, nullptr, false).is_object() ? std::make_shared<Unit>() : nullptr};
  else
    return {false, ParseRecord<T>(*body)};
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
    AnswerLocally(*handler, it->second.className, ProxyLog(RequestType::GET, url, ""),
                  [&] { return get->HandleRequest(callback); });
    return;
  }
  SendGetRequestToHost(
      FullUrl(url),
      [callback](bool success, std::optional<std::string> body) {
        auto [ok, result] = detail::Outcome<T>(success, body);
        if (callback) callback(ok, result ? result : Nothing<T>());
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
    AnswerLocally(*handler, it->second.className,
                  ProxyLog(RequestType::POST, url, form.dump(-1, ' ', false, Form::error_handler_t::replace)),
                  [&] { return post->HandleRequest(form, callback); });
    return;
  }
  BodyCallback answered = [callback](bool success, std::optional<std::string> body) {
    LogPostResponse(body);
    auto [ok, result] = detail::Outcome<T>(success, body);
    if (!result) engine::Log::Info("Response cannot be parsed!! Result will be default");
    if (callback) callback(ok, result ? result : Nothing<T>());
  };
  if (IsKeptUntilAnswered(url))
    SendKept(url, form, std::move(answered));
  else
    SendPostRequestToHost(FullUrl(url), form, std::move(answered));
}

}  // namespace YorlaAPI
