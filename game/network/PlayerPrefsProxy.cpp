/*
 * Answers requests on the device, mirrors the account to the preferences and talks to the server.
 * A request accepted locally is stored in the request log together with its state change. FlushLog
 * later pings the server and sends the log's entries one at a time from the head, each answer
 * deciding whether the next goes out. Once the log is empty the account is fetched into the model,
 * whose change rewrites the device copy. One Upload object holds the running upload's result and
 * waiters until FinishUpload closes it.
 */
#include "game/network/PlayerPrefsProxy.h"

#include <stdexcept>
#include <utility>

#include "engine/platform/Platform.h"
#include "engine/rx/FrameStreams.h"
#include "engine/rx/Observable.h"
#include "game/core/KoreaTime.h"
#include "game/network/OutsideText.h"
#include "game/network/ServerAnswer.h"

namespace YorlaAPI {
namespace {

constexpr const char* kUserKey = "user";
constexpr const char* kUserStateKey = "user_state";
constexpr const char* kUserTierKey = "user_tier";
constexpr const char* kIdTokenKey = "idtoken";

std::string MethodName(RequestType t) { return t == RequestType::GET ? "GET" : "POST"; }

// "GET v1/acquire-heart": the method and the path, without the query (the request's identity).
std::string Described(const ProxyLog& entry) {
  return MethodName(entry.requestType) + " " + entry.url.substr(0, entry.url.find('?'));
}

// Strings go out bare, without JSON quotes. A nested object or list is sent as JSON text with
// invalid UTF-8 replaced, because dump would otherwise throw on it.
std::string FormFieldText(const Form& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
  if (value.is_number_integer()) return value.dump();
  if (value.is_null()) return "";
  return value.dump(-1, ' ', false, Form::error_handler_t::replace);
}

// A null form silently means no fields; any other non-object is logged, and the request still goes
// out, empty.
engine::FormFields ToFormFields(const Form& form) {
  engine::FormFields fields;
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

// Network errors count neither here nor in IsRefusal. What both leave over, such as 500 or 429,
// OnLogAnswer treats as no answer.
bool IsSuccess(const engine::WebResponse& r) { return !r.networkError && r.status >= 200 && r.status <= 299; }

// A refusal is the server's final word on an entry; 408 and 429 only ask to come back later.
bool IsRefusal(const engine::WebResponse& r) {
  return !r.networkError && r.status >= 400 && r.status <= 499 && r.status != 408 && r.status != 429;
}

// Writes `batch` (a part of the device copy); false with one Warning naming `what` when the store refused.
bool ApplyDeviceCopy(const engine::PreferenceBatch& batch, const char* what) {
  std::string why;
  if (engine::Platform::Prefs().Apply(batch, &why)) return true;
  engine::Log::Warning(std::string("PlayerPrefsProxy :: the device copy of the ") + what + " could not be written (" +
                       why + "); it stays as it was");
  return false;
}

void AddUserState(engine::PreferenceBatch& batch, const UserState& us) { batch.SetString(kUserStateKey, ToJson(us)); }

}  // namespace

// State of the one running upload. A set upload_ is what marks an upload as running, and FlushLog
// calls made meanwhile share it.
struct PlayerPrefsProxy::Upload {
  FlushOutcome outcome;
  std::vector<std::function<void(const FlushOutcome&)>> waiters;
  // An upload signs in again once at most: a server that forgets the new session too has another trouble.
  bool signedInAgain = false;
};

// Keeps one locally answered request: its state change and its log entry in one transaction.
class PlayerPrefsProxy::EntryKeeper final : public ProxyKeeper {
 public:
  // Holds references only, so the log and the entry must outlive the keeper; it is made for the
  // length of one call.
  EntryKeeper(RequestLog& log, const ProxyLog& entry) : log_(log), entry_(entry) {}
  bool Keep(const UserState* changed) override {
    // changed is null for a request that alters no state; the batch then stays empty and only the
    // entry is written.
    engine::PreferenceBatch state;
    if (changed) AddUserState(state, *changed);
    std::string why;
    if (!log_.Append(entry_, state, &why)) {
      engine::Log::Warning("PlayerPrefsProxy :: " + Described(entry_) + " could not be kept (" + why +
                           "); refused, nothing spent");
      return false;
    }
    kept = true;
    engine::Log::Info(ClipText(engine::Platform::Prefs().GetString(RequestLog::kLogKey)));
    return true;
  }
  // Lets AnswerLocally tell a handler that stored its request from one that only returned true.
  bool kept = false;

 private:
  RequestLog& log_;
  const ProxyLog& entry_;
};

PlayerPrefsProxy::PlayerPrefsProxy(YorlaAPIModel* _apimodel) : aPIModel(_apimodel) {
  // One table per method, so a GET and a POST may share a path. Two classes for the same method
  // and path are a wiring mistake, and construction ends with an exception rather than letting one
  // of them win.
  for (const auto& entry : ProxyHandlerRegistry::Instance().Entries()) {
    auto& table = entry.method == RequestType::GET ? getHandlers_ : postHandlers_;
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
  // The state and tier streams only signal that something changed. Both are mapped to the current
  // user, so SetUser receives the whole account whichever stream fired.
  auto currentUser = [model](const auto&) { return model->user->Value(); };
  subscriptions_.Add(engine::rx::Merge(model->user->AsObservable(),
                                       model->userState->AsObservable().Select(currentUser),
                                       model->userTier->AsObservable().Select(currentUser))
                         .Where([](const std::shared_ptr<User>& u) { return u != nullptr; })
                         .Subscribe([](const std::shared_ptr<User>& u) { SetUser(*u); }));
}

PlayerPrefsProxy::~PlayerPrefsProxy() {
  *alive_ = false;
  alive_.reset();
  // The collection holds the retry timers of GetFromHost as well as the model subscription, so
  // both end here.
  subscriptions_.Dispose();
}

void PlayerPrefsProxy::ConfigurationError(const std::string& className, const char* interface, const std::string& url) {
  engine::Log::Error("PlayerPrefsProxy :: " + className + " registered for " + url + " does not implement " +
                     interface + " for this answer; request refused");
}

void PlayerPrefsProxy::LogPostResponse(const std::optional<std::string>& body) {
  engine::Log::Info("Post response :: " + ClipText(body.value_or("")));
}

// Runs one handler with a keeper bound to this request. Acceptance counts only once the entry is
// stored: if the handler accepted without keeping it, the entry is written here, and the result is
// false if that fails too.
bool PlayerPrefsProxy::AnswerLocally(ProxyRequestHandler& handler, const std::string& className,
                                     const ProxyLog& request, const std::function<bool()>& handle) {
  const ProxyLog entry = WithRequestId(request);
  EntryKeeper keeper(log_, entry);
  handler.keeper = &keeper;
  const bool accepted = handle();
  // The keeper lives in this stack frame, so the handler must not hold its address after the call.
  handler.keeper = nullptr;
  if (!accepted || keeper.kept) return accepted;
  // A handler that accepts keeps the request first; one that did not still gets it logged.
  engine::Log::Error("PlayerPrefsProxy :: " + className + " accepted " + entry.url + " without keeping it");
  keeper.Keep(nullptr);
  return keeper.kept;
}

void PlayerPrefsProxy::NoteAnswer(const std::string& url, const engine::WebResponse& r) {
  // Every answer says what the server's clock reads: the game keeps time by it (KoreaTime).
  if (const auto at = ParseHttpDate(r.date)) KoreaTime::NoteServerClock(*at);
  // A 401 concerns the session and not the request, so it is not announced as a refusal; an upload
  // meets it by signing in again.
  if (!IsRefusal(r) || r.status == 401) return;
  // Parsing is told not to throw. A body that is no JSON object, or has no text under "error",
  // announces nothing.
  const nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
  const auto code = body.is_object() ? body.find("error") : body.end();
  if (code == body.end() || !code->is_string()) return;
  // The path as the operations name it: the host and the query left off.
  const std::string host = ApiConstants::ApiHost() + "/";
  // The host followed by "/v1/tier-update?a=1" becomes "v1/tier-update"; a URL on another host
  // keeps everything up to its query.
  std::string path = url.rfind(host, 0) == 0 ? url.substr(host.size()) : url;
  path = path.substr(0, path.find('?'));
  SubjectOnRefused.OnNext(ServerRefusal{path, code->get<std::string>()});
}

// Hands onAnswer the first answer or the last network error. A retryCount of 2 allows three
// attempts, with a three-second wait before each repeat. Only network errors are repeated; a
// status such as 500 is an answer and goes straight through.
void PlayerPrefsProxy::GetFromHost(const std::string& url, int retryCount, AnswerCallback onAnswer) {
  auto answered = [this, url, retryCount, onAnswer](const engine::WebResponse& r) {
    if (r.networkError) {
      engine::Log::Info("Error: " + WithoutQuery(r.error, url));
      if (retryCount > 0) {
        engine::Log::Info("Retry after 3secs..");
        auto retry = [this, url, retryCount, onAnswer](const Unit&) { GetFromHost(url, retryCount - 1, onAnswer); };
        subscriptions_.Add(engine::rx::Timer(3).Subscribe(WhileAlive(std::move(retry))));
        return;
      }
    } else {
      NoteAnswer(url, r);
      SubjectOnGetResponse.OnNext(Unit{});
    }
    onAnswer(r);
  };
  engine::Platform::Web().Get(url, WhileAlive(std::move(answered)));
}

void PlayerPrefsProxy::PostToHost(const std::string& url, const Form& form, AnswerCallback onAnswer) {
  auto answered = [this, url, onAnswer](const engine::WebResponse& r) {
    if (r.networkError)
      engine::Log::Info("Error: " + WithoutQuery(r.error, url));
    else
      NoteAnswer(url, r);
    // Raised for network errors too, unlike on the GET path, where only an answer raises it.
    SubjectOnGetResponse.OnNext(Unit{});
    onAnswer(r);
  };
  engine::Platform::Web().PostForm(url, ToFormFields(form), WhileAlive(std::move(answered)));
}

namespace {
// Adapts the raw answer to the simpler callback. A network error gives no body, while an error
// status gives false with the server's body, so the caller can tell the two apart.
PlayerPrefsProxy::AnswerCallback ToBody(PlayerPrefsProxy::BodyCallback callback) {
  return [callback = std::move(callback)](const engine::WebResponse& r) {
    if (!callback) return;
    if (r.networkError)
      callback(false, std::nullopt);
    else
      callback(IsSuccess(r), r.body);
  };
}
}  // namespace

void PlayerPrefsProxy::SendGetRequestToHost(const std::string& url, BodyCallback callback, int retryCount) {
  GetFromHost(url, retryCount, ToBody(std::move(callback)));
}

void PlayerPrefsProxy::SendPostRequestToHost(const std::string& url, const Form& form, BodyCallback callback) {
  PostToHost(url, form, ToBody(std::move(callback)));
}

// Fetches the account and puts it into the model, but only if the answer reads as an account and
// is the expected one. On failure the model is left alone and the callback gets false with no
// user.
void PlayerPrefsProxy::FetchUserData(Callback<User> callback) {
  SendGetRequestToHost(
      FullUrl("v1/me"),
      [this, callback](bool success, std::optional<std::string> body) {
        if (!success || !body) {
          if (callback) callback(false, nullptr);
          return;
        }
        engine::Log::Info(ClipText(*body));
        YorlaAPIModel* model = aPIModel.get();
        std::shared_ptr<User> device = model && model->user ? model->user->Value() : nullptr;
        // This account supplies the values for fields the answer gets wrong: the model's if it has
        // one, else the stored copy.
        if (!device) device = GetUser();
        auto user = ReadAccountAnswer(*body, device.get());
        if (!user) {
          engine::Log::Warning("FetchUserData :: the answer is no account; the model is left as it was");
          if (callback) callback(false, nullptr);
          return;
        }
        // The account changes only by signing in: an answer about another one is no answer about ours.
        const std::optional<std::int64_t> ours = signedIn_ ? signedIn_
                                                 : device  ? std::optional(device->id)
                                                           : std::nullopt;
        // The expected id is that of the noted sign-in, else that of the device's account. With
        // neither there is nothing to compare, and the answered account is taken.
        if (ours && user->id != *ours) {
          engine::Log::Warning("FetchUserData :: the answer is account " + std::to_string(user->id) +
                               ", not the signed-in account " + std::to_string(*ours) +
                               "; the model is left as it was");
          if (callback) callback(false, nullptr);
          return;
        }
        // Setting the model also rewrites the device copy, through the subscription made in the
        // constructor.
        if (model)
          model->SetUser(user);
        else
          engine::Log::Warning("FetchUserData :: no model to put the account in");
        if (callback) callback(true, user);
      },
      0);
}

// Records the account that later id checks compare against. The device copy is replaced only when
// it is missing or belongs to another account, so the sign-in's answer does not overwrite local
// changes whose requests still wait in the log.
void PlayerPrefsProxy::NoteSignIn(const User& account) {
  signedIn_ = account.id;
  const std::shared_ptr<User> stored = GetUser();
  if (stored && stored->id == account.id) return;
  engine::Log::Info("PlayerPrefsProxy :: signed in as account " + std::to_string(account.id) +
                    (stored ? ", not " + std::to_string(stored->id) + "; the device copy follows it" : std::string()));
  SetUser(account);
}

void PlayerPrefsProxy::SetupIDToken(const std::string& token) {
  engine::Platform::Credentials().Set(kIdTokenKey, token);
}

bool PlayerPrefsProxy::IsKeptUntilAnswered(const std::string& url) { return url == "v1/tier-update"; }

// Stores the request first and sends it through the upload, so it outlasts a lost connection and
// keeps its place behind older entries. The caller hears from DeliverAnswer, or gets false from
// FinishUpload if the upload ends without settling the entry, which then stays in the log.
void PlayerPrefsProxy::SendKept(const std::string& url, const Form& form, BodyCallback answered) {
  const ProxyLog entry =
      WithRequestId(ProxyLog(RequestType::POST, url, form.dump(-1, ' ', false, Form::error_handler_t::replace)));
  if (!WriteLog(entry)) {
    engine::Log::Warning("PlayerPrefsProxy :: POST " + url + " is sent without being kept");
    // Sends the entry's form, not the caller's, so that what WithRequestId made of it goes out
    // here as well.
    SendPostRequestToHost(FullUrl(url), Form::parse(entry.formAsJson, nullptr, false), std::move(answered));
    return;
  }
  // Must be set before FlushLog: DeliverAnswer and FinishUpload look the caller up here, and an
  // answer that came at once would find nobody.
  awaited_[RequestIdOf(entry)] = std::move(answered);
  FlushLog();
}

void PlayerPrefsProxy::DeliverAnswer(const ProxyLog& entry, bool success, std::optional<std::string> body) {
  if (awaited_.empty()) return;
  const auto it = awaited_.find(RequestIdOf(entry));
  if (it == awaited_.end()) return;
  BodyCallback answered = std::move(it->second);
  // Taken out of the map before the call, because the callback may send another kept request and
  // so change awaited_.
  awaited_.erase(it);
  if (answered) answered(success, std::move(body));
}

bool PlayerPrefsProxy::WriteLog(const ProxyLog& log) {
  EntryKeeper keeper(log_, log);
  return keeper.Keep(nullptr);
}

void PlayerPrefsProxy::FlushLog(std::function<void(const FlushOutcome&)> done) {
  // Two uploads side by side could both send the head entry, so a second caller only adds itself
  // to the waiters.
  if (upload_) {
    engine::Log::Info("Request log: an upload is already running; this flush joins it");
    if (done) upload_->waiters.push_back(std::move(done));
    return;
  }
  upload_ = std::make_shared<Upload>();
  if (done) upload_->waiters.push_back(std::move(done));
  // No entry goes out before the ping succeeds. This also lets the outcome tell an unreachable
  // server from an empty log, as both end with nothing uploaded.
  GetFromHost(FullUrl("ping"), 0, [this](const engine::WebResponse& r) {
    if (!IsSuccess(r)) {
      engine::Log::Info("Cannot connect to the server! Pass");
      FinishUpload();
      return;
    }
    upload_->outcome.reachedServer = true;
    std::string why;
    if (!log_.Compact(&why)) engine::Log::Warning("Request log: the stored log could not be tidied (" + why + ")");
    upload_->outcome.total = static_cast<int>(log_.PendingCount());
    // With nothing waiting, the upload ends here without fetching the account.
    if (upload_->outcome.total == 0) {
      FinishUpload();
      return;
    }
    SendLogRequest();
  });
}

// Sends the log's head and returns; OnLogAnswer calls back here after each settled entry, which
// keeps the entries in log order. The account is fetched only once the log is empty, because an
// earlier answer would lack the entries still waiting.
void PlayerPrefsProxy::SendLogRequest() {
  const std::optional<ProxyLog> head = log_.Head();
  if (!head) {
    // Everything answered: now the server's account is the whole truth. What was logged during the fetch goes too.
    FetchUserData(WhileAlive([this](bool, std::shared_ptr<User>) {
      if (log_.PendingCount() > 0)
        SendLogRequest();
      else
        FinishUpload();
    }));
    return;
  }
  // The answer may come after this function has returned, so the callback carries its own copy.
  const ProxyLog entry = *head;
  auto onAnswer = [this, entry](const engine::WebResponse& r) { OnLogAnswer(entry, r); };
  if (entry.requestType == RequestType::POST)
    PostToHost(FullUrl(entry.url), Form::parse(entry.formAsJson, nullptr, false), onAnswer);
  else
    GetFromHost(FullUrl(entry.url), 0, onAnswer);
}

// Decides what the answer to one entry means. A readable success or a refusal settles it and the
// next one is sent; a first 401 signs in again and repeats the same entry; anything else stops the
// upload with the entry still waiting. Stopping rather than skipping keeps later entries from
// overtaking it.
void PlayerPrefsProxy::OnLogAnswer(const ProxyLog& entry, const engine::WebResponse& r) {
  const std::string what = Described(entry);
  std::string why;
  if (IsSuccess(r) && !ReadsAsAnswerTo(entry.url, r.body)) {
    // Something answered (a captive portal's page, a broken proxy), but not the server: nothing is delivered.
    engine::Log::Info("Request log: the answer to " + what + " (status " + std::to_string(r.status) +
                      ") is not its record; it and the entries after it wait for the next upload");
    StopUpload();
    return;
  }
  if (r.status == 401 && !r.networkError) {
    // Not the server's verdict on the entry: it no longer knows the session (a lost or emptied cookie jar).
    if (upload_->signedInAgain) {
      engine::Log::Info("Request log: the server still asks for a sign-in for " + what +
                        "; it and the entries after it wait for the next upload");
      StopUpload();
      return;
    }
    upload_->signedInAgain = true;
    SignInAgain(WhileAlive([this](bool signedIn) {
      if (signedIn)
        SendLogRequest();
      else
        StopUpload();
    }));
    return;
  }
  if (IsSuccess(r) || IsRefusal(r)) {
    const bool refused = !IsSuccess(r);
    // The answer is noted in the log before the caller hears of it and before the next send.
    // Without the note the same entry would still be the head and would go out again.
    if (!(refused ? log_.Refused(entry, r.status, r.body, &why) : log_.Answered(entry, &why))) {
      engine::Log::Warning("Request log: the answer to " + what + " could not be noted (" + why +
                           "); the upload stops and the entry waits for the next one");
      StopUpload();
      return;
    }
    if (refused) {
      engine::Log::Warning("Request log: the server refused " + what + " (status " + std::to_string(r.status) +
                           "); it is kept under \"" + RequestLog::kRefusedKey + "\"");
      ++upload_->outcome.refused;
    } else {
      ++upload_->outcome.uploaded;
    }
    DeliverAnswer(entry, !refused, r.body);
    SendLogRequest();
    return;
  }
  engine::Log::Info("Request log: no answer to " + what +
                    (r.networkError ? std::string() : " (status " + std::to_string(r.status) + ")") +
                    "; it and the entries after it wait for the next upload");
  StopUpload();
}

// Tells done whether the session was restored for the same account. The log is not touched here,
// so after a failure the entries are still there for a later upload.
void PlayerPrefsProxy::SignInAgain(std::function<void(bool signedIn)> done) {
  const std::optional<std::string> token = engine::Platform::Credentials().Get(kIdTokenKey);
  if (!token || token->empty()) {
    engine::Log::Info("Request log: the server asks for a sign-in and no identity is stored; the entries wait");
    done(false);
    return;
  }
  const std::shared_ptr<User> device = GetUser();
  const std::optional<std::int64_t> ours = signedIn_ ? signedIn_ : device ? std::optional(device->id) : std::nullopt;
  engine::Log::Info("Request log: the server asks for a sign-in; signing in again with the stored identity");
  GetFromHost(FullUrl(ApiConstants::SignInPath(*token, device ? device->username : "")), 0,
              [this, ours, done = std::move(done)](const engine::WebResponse& r) {
                std::shared_ptr<User> account = IsSuccess(r) ? ReadAnswer<User>(r.body) : nullptr;
                if (!account) {
                  engine::Log::Info("Request log: signing in again failed" +
                                    (r.networkError ? std::string() : " (status " + std::to_string(r.status) + ")") +
                                    "; the entries wait for the next upload");
                  done(false);
                  return;
                }
                // The entries are this account's: another one must not receive them.
                if (ours && account->id != *ours) {
                  engine::Log::Warning("Request log: signing in again answered account " + std::to_string(account->id) +
                                       ", not " + std::to_string(*ours) + "; the entries wait for the next upload");
                  done(false);
                  return;
                }
                NoteSignIn(*account);
                done(true);
              });
}

// Ends an upload early, first folding out the entries it has settled. The ordinary end does not do
// this; FlushLog does when the next upload starts.
void PlayerPrefsProxy::StopUpload() {
  std::string why;
  if (!log_.Compact(&why))
    engine::Log::Warning("Request log: the answered entries could not be folded out (" + why +
                         "); they stay marked as sent");
  FinishUpload();
}

void PlayerPrefsProxy::FinishUpload() {
  // upload_ is emptied before any callback runs, so a waiter that calls FlushLog starts a new
  // upload instead of joining one that has ended.
  std::shared_ptr<Upload> upload = std::move(upload_);
  upload_.reset();
  if (!upload) return;
  upload->outcome.left = static_cast<int>(log_.PendingCount());
  // Kept requests not answered by this upload wait in the log for the next one; their callers hear of no answer.
  for (auto& [id, answered] : std::exchange(awaited_, {}))
    if (answered) answered(false, std::nullopt);
  // Waiters come after the callers of kept requests. Both loops run over containers already
  // detached from the proxy, so a callback may add new requests or waiters without disturbing
  // them.
  for (auto& done : upload->waiters) done(upload->outcome);
}

// Parses the stored text anew on each call, so changing the returned record changes nothing on the
// device until it is set again.
std::shared_ptr<User> PlayerPrefsProxy::GetUser() {
  const std::string text = engine::Platform::Prefs().GetString(kUserKey);
  if (text.empty()) return nullptr;
  return ParseRecord<User>(text);
}

// Writes the account, its state and its tier under separate keys in one batch, so that
// GetUserState follows the account. A missing state or tier leaves the older copy under its key.
bool PlayerPrefsProxy::SetUser(const User& us) {
  engine::PreferenceBatch batch;
  batch.SetString(kUserKey, ToJson(us));
  if (us.user_state) AddUserState(batch, *us.user_state);
  if (us.user_tier) batch.SetString(kUserTierKey, ToJson(*us.user_tier));
  return ApplyDeviceCopy(batch, "account");
}

std::shared_ptr<UserState> PlayerPrefsProxy::GetUserState() {
  const std::string text = engine::Platform::Prefs().GetString(kUserStateKey);
  if (text.empty()) return nullptr;
  return ParseRecord<UserState>(text);
}

// Writes only the state's own key; the text stored for the account stays as it was.
bool PlayerPrefsProxy::SetUserState(const UserState& us) {
  engine::PreferenceBatch batch;
  AddUserState(batch, us);
  return ApplyDeviceCopy(batch, "account state");
}

bool PlayerPrefsProxy::SetUserTier(const UserTier& ut) {
  engine::PreferenceBatch batch;
  batch.SetString(kUserTierKey, ToJson(ut));
  return ApplyDeviceCopy(batch, "tier");
}

}  // namespace YorlaAPI
