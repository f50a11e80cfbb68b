/*
 * Carries requests to the server over HTTP, mirrors the model's account into the preference store,
 * and stores and uploads the log of requests answered on the device. A transport call wraps its
 * completion in WhileAlive and ends in OnGetAnswer or OnPostAnswer, which turn the web answer into
 * a success flag and a body. FlushLog builds on this: it pings, takes the log out of the store,
 * sends it entry by entry through SendLogEntry and ends with FetchUserData. The log is one JSON
 * text, so WriteLog and FlushLog read and replace it whole.
 */
#include "game/server/managers/PlayerPrefsProxy.h"

#include <stdexcept>

#include "engine/platform/Platform.h"
#include "engine/rx/FrameStreams.h"
#include "engine/rx/Observable.h"

namespace YorlaAPI {
namespace {

constexpr const char* kUserKey = "user";
constexpr const char* kUserStateKey = "user_state";
constexpr const char* kUserTierKey = "user_tier";
constexpr const char* kLogKey = "log";
// An unreadable stored log is moved here rather than overwritten, so nothing a player earned is silently lost.
constexpr const char* kUnreadableLogKey = "log_unreadable";
constexpr const char* kIdTokenKey = "idtoken";

std::string MethodName(RequestType t) { return t == RequestType::GET ? "GET" : "POST"; }

// Strings are taken as they are, because dump() would put JSON quotes around them. Null becomes an
// empty field; fractions, arrays and objects become compact JSON, with invalid UTF-8 replaced
// where dump() would otherwise throw.
std::string FormFieldText(const Form& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  if (value.is_number_integer()) return value.dump();
  if (value.is_null()) return "";
  return value.dump(-1, ' ', false, Form::error_handler_t::replace);
}

engine::FormFields ToFormFields(const Form& form) {
  engine::FormFields fields;
  // A null form is an ordinary request without fields, so only other non-objects are worth a
  // warning.
  if (!form.is_object()) {
    if (!form.is_null()) engine::Log::Warning("Request form is not a JSON object; sent without fields");
    return fields;
  }
  for (const auto& [name, value] : form.items()) fields.emplace_back(name, FormFieldText(value));
  return fields;
}

// The login URL carries the id token in its query: an error text that quotes the URL must not leak it.
std::string WithoutQuery(std::string text, const std::string& url) {
  const auto q = url.find('?');
  if (q == std::string::npos) return text;
  const std::string query = url.substr(q);
  for (auto at = text.find(query); at != std::string::npos; at = text.find(query, at))
    text.replace(at, query.size(), "?...");
  return text;
}

void KeepUnreadableLog(const std::string& text) {
  engine::Platform::Prefs().SetString(kUnreadableLogKey, text);
  engine::Log::Warning(std::string("Request log: the unreadable text was kept under \"") + kUnreadableLogKey + "\"");
}

// Returns the entries that could be read even when others could not. The full text is set aside
// first, because the callers replace what is stored under "log" with less than it held.
std::vector<ProxyLog> ReadStoredLog(const std::string& text) {
  bool intact = true;
  auto list = ParseProxyLogList(text, &intact);
  if (!intact) KeepUnreadableLog(text);
  return list;
}

}  // namespace

// State of one upload, shared by its chain of callbacks. Each pending request holds the
// shared_ptr, so the list and the position outlive the call that started them.
struct PlayerPrefsProxy::Upload {
  std::vector<ProxyLog> list;
  std::size_t idx = 0;
  FlushOutcome outcome;
  std::function<void(const FlushOutcome&)> done;
};

PlayerPrefsProxy::PlayerPrefsProxy(YorlaAPIModel* _apimodel) : aPIModel(_apimodel) {
  for (const auto& entry : ProxyHandlerRegistry::Instance().Entries()) {
    auto& table = entry.method == RequestType::GET ? getHandlers_ : postHandlers_;
    // emplace leaves an existing path alone, so on a clash `it` still points at the class
    // registered first and the message can name both.
    auto [it, added] = table.emplace(entry.url, HandlerClass{entry.className, entry.make});
    if (!added) {
      const std::string message = "PlayerPrefsProxy :: " + it->second.className + " and " + entry.className +
                                  " both answer " + MethodName(entry.method) + " " + entry.url;
      engine::Log::Error(message);
      throw std::logic_error(message);
    }
  }
  if (!_apimodel) {
    engine::Log::Warning("PlayerPrefsProxy :: no model; the account is not mirrored to the device");
    return;
  }
  // Every change of the account, its state or its tier rewrites the device copy.
  YorlaAPIModel* model = _apimodel;
  // A change of state or tier is mapped to the current user, so all three sources end in the same
  // SetUser call. A null user is filtered out, which leaves the stored copy as it was.
  auto currentUser = [model](const auto&) { return model->user->Value(); };
  subscriptions_.Add(engine::rx::Merge(model->user->AsObservable(),
                                       model->userState->AsObservable().Select(currentUser),
                                       model->userTier->AsObservable().Select(currentUser))
                         .Where([](const std::shared_ptr<User>& u) { return u != nullptr; })
                         .Subscribe([](const std::shared_ptr<User>& u) { SetUser(*u); }));
}

PlayerPrefsProxy::~PlayerPrefsProxy() {
  *alive_ = false;
  // Drops the sole strong reference, so the weak pointers in WhileAlive expire and late answers
  // return before they touch `this`. It comes before Dispose so that a callback run during
  // disposal is stopped too.
  alive_.reset();
  subscriptions_.Dispose();
}

void PlayerPrefsProxy::ConfigurationError(const std::string& className, const char* interface, const std::string& url) {
  engine::Log::Error("PlayerPrefsProxy :: " + className + " registered for " + url + " does not implement " +
                     interface + " for this answer; request refused");
}

void PlayerPrefsProxy::SendGetRequestToHost(const std::string& url, BodyCallback callback, int retryCount) {
  auto onAnswer = [this, url, callback, retryCount](const engine::WebResponse& r) {
    OnGetAnswer(url, callback, retryCount, r);
  };
  engine::Platform::Web().Get(url, WhileAlive(std::move(onAnswer)));
}

void PlayerPrefsProxy::OnGetAnswer(const std::string& url, const BodyCallback& callback, int retryCount,
                                   const engine::WebResponse& r) {
  // Only a network error leads to a retry. An HTTP error such as 404 counts as an answer: it emits
  // the event and reports false together with its body.
  if (r.networkError) {
    engine::Log::Info("Error: " + WithoutQuery(r.error, url));
    if (retryCount > 0) {
      engine::Log::Info("Retry after 3secs..");
      auto retry = [this, url, callback, retryCount](const Unit&) {
        // Each retry passes on one less, so a `retryCount` of 2 allows three attempts in all; the
        // callback hears only the last result.
        SendGetRequestToHost(url, callback, retryCount - 1);
      };
      subscriptions_.Add(engine::rx::Timer(3).Subscribe(WhileAlive(std::move(retry))));
      return;
    }
    if (callback) callback(false, std::nullopt);
    return;
  }
  // Observers of OnGetResponse run before the request's own callback.
  SubjectOnGetResponse.OnNext(Unit{});
  if (callback) callback(r.status >= 200 && r.status <= 299, r.body);
}

void PlayerPrefsProxy::SendPostRequestToHost(const std::string& url, const Form& form, BodyCallback callback) {
  auto onAnswer = [this, url, callback](const engine::WebResponse& r) { OnPostAnswer(url, callback, r); };
  engine::Platform::Web().PostForm(url, ToFormFields(form), WhileAlive(std::move(onAnswer)));
}

void PlayerPrefsProxy::OnPostAnswer(const std::string& url, const BodyCallback& callback,
                                    const engine::WebResponse& r) {
  if (r.networkError) engine::Log::Info("Error: " + WithoutQuery(r.error, url));
  // Emitted ahead of the error branch because a failed POST counts as completed too, unlike a
  // failed GET.
  SubjectOnGetResponse.OnNext(Unit{});
  if (r.networkError) {
    if (callback) callback(false, std::nullopt);
    return;
  }
  if (callback) callback(r.status >= 200 && r.status <= 299, r.body);
}

void PlayerPrefsProxy::FetchUserData(Callback<User> callback) {
  SendGetRequestToHost(
      FullUrl("v1/me"),
      [this, callback](bool success, std::optional<std::string> body) {
        if (!success || !body) {
          if (callback) callback(false, nullptr);
          return;
        }
        engine::Log::Info(*body);
        auto user = ParseRecord<User>(*body);
        if (!user) {
          engine::Log::Warning("FetchUserData :: the answer is no account; the model is left as it was");
          if (callback) callback(false, nullptr);
          return;
        }
        // The callback still reports success without a model, since the account itself was fetched
        // and read.
        if (YorlaAPIModel* model = aPIModel.get())
          model->SetUser(user);
        else
          engine::Log::Warning("FetchUserData :: no model to put the account in");
        if (callback) callback(true, user);
      },
      0);
}

void PlayerPrefsProxy::SetupIDToken(const std::string& token) {
  engine::Platform::Credentials().Set(kIdTokenKey, token);
}

void PlayerPrefsProxy::WriteLog(const ProxyLog& log) {
  // With nothing stored the list starts empty. If some stored entries are unreadable, the readable
  // ones are written back together with the new one.
  auto list = ReadStoredLog(engine::Platform::Prefs().GetString(kLogKey));
  list.push_back(log);
  const std::string text = ProxyLogListToJson(list);
  engine::Log::Info(text);
  engine::Platform::Prefs().SetString(kLogKey, text);
}

void PlayerPrefsProxy::FlushLog(std::function<void(const FlushOutcome&)> done) {
  SendGetRequestToHost(
      FullUrl("ping"),
      [this, done](bool success, std::optional<std::string>) {
        // Any status outside 200..299 also ends here, not just a network error. The log has not
        // been touched yet, so it stays stored for a later flush.
        if (!success) {
          engine::Log::Info("Cannot connect to the server! Pass");
          if (done) done(FlushOutcome{});
          return;
        }
        const std::string text = engine::Platform::Prefs().GetString(kLogKey);
        // Emptied before the upload starts, so requests logged while it runs begin a new list and
        // do not mix with the entries being sent.
        engine::Platform::Prefs().SetString(kLogKey, "");
        // With no log there is nothing to reconcile, so `done` is answered without fetching the
        // account.
        if (text.empty()) {
          if (done) done(FlushOutcome{true, 0, 0});
          return;
        }
        SendLogRequest(ReadStoredLog(text), 0, done);
      },
      0);
}

void PlayerPrefsProxy::SendLogRequest(std::vector<ProxyLog> logList, std::size_t idx,
                                      std::function<void(const FlushOutcome&)> done) {
  auto upload = std::make_shared<Upload>();
  upload->outcome.reachedServer = true;
  // The comparison keeps the unsigned subtraction from wrapping when `idx` lies past the end. Five
  // entries from `idx` 2 give a total of 3.
  upload->outcome.total = static_cast<int>(logList.size() > idx ? logList.size() - idx : 0);
  upload->list = std::move(logList);
  upload->idx = idx;
  upload->done = std::move(done);
  SendLogEntry(std::move(upload));
}

// Sends the entry at `idx` and calls itself from the answer, so a request starts only after the
// one before it has succeeded. The end of the list and a failure both lead to `finish`.
void PlayerPrefsProxy::SendLogEntry(std::shared_ptr<Upload> upload) {
  // `done` is called after the account fetch whether or not that fetch succeeds; the outcome
  // describes the log entries alone. If the proxy is destroyed first, `done` is not called.
  const auto finish = [this, upload] {
    FetchUserData([upload](bool, std::shared_ptr<User>) {
      if (upload->done) upload->done(upload->outcome);
    });
  };
  if (upload->idx >= upload->list.size()) {
    finish();
    return;
  }
  const ProxyLog& entry = upload->list[upload->idx];
  auto next = [this, upload, finish](bool success, std::optional<std::string>) {
    // The remaining entries are not sent. With four valid entries and a failure at the third, the
    // outcome is total 4, uploaded 2.
    if (!success) {
      finish();
      return;
    }
    ++upload->outcome.uploaded;
    ++upload->idx;
    SendLogEntry(upload);
  };
  if (entry.requestType == RequestType::POST) {
    Form form = Form::parse(entry.formAsJson, nullptr, false);
    if (!form.is_object()) {
      // Only a hand-made list can get here: stored logs are checked when read.
      engine::Log::Warning("Request log: the form of " + entry.url + " is not a JSON object; entry skipped");
      // A skipped entry stays in `total` but is not added to `uploaded`.
      ++upload->idx;
      SendLogEntry(upload);
      return;
    }
    SendPostRequestToHost(FullUrl(entry.url), form, next);
  } else {
    SendGetRequestToHost(FullUrl(entry.url), next, 0);
  }
}

std::shared_ptr<User> PlayerPrefsProxy::GetUser() {
  const std::string text = engine::Platform::Prefs().GetString(kUserKey);
  if (text.empty()) return nullptr;
  return ParseRecord<User>(text);
}

void PlayerPrefsProxy::SetUser(const User& us) {
  engine::Platform::Prefs().SetString(kUserKey, ToJson(us));
  // A user without a state or tier leaves the copy stored under that key unchanged.
  if (us.user_state) SetUserState(*us.user_state);
  if (us.user_tier) SetUserTier(*us.user_tier);
}

std::shared_ptr<UserState> PlayerPrefsProxy::GetUserState() {
  const std::string text = engine::Platform::Prefs().GetString(kUserStateKey);
  if (text.empty()) return nullptr;
  return ParseRecord<UserState>(text);
}

void PlayerPrefsProxy::SetUserState(const UserState& us) {
  engine::Platform::Prefs().SetString(kUserStateKey, ToJson(us));
}

void PlayerPrefsProxy::SetUserTier(const UserTier& ut) {
  engine::Platform::Prefs().SetString(kUserTierKey, ToJson(ut));
}

}  // namespace YorlaAPI
