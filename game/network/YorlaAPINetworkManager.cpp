/*
 * Turns the game's account, heart, shop and race operations into paths and forms, and passes them
 * to one PlayerPrefsProxy. Start must run first because it creates that proxy; until then requests
 * get a failed answer or, for race records, are dropped. Entering certain game states flushes the
 * proxy's request log. Separately, WaitForResponse keeps a flag raised until a response or a
 * timeout, and OnDestroy ends outstanding waits before letting the proxy go.
 */
#include "game/network/YorlaAPINetworkManager.h"

#include <algorithm>
#include <cctype>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/WebRequests.h"
#include "engine/rx/FrameStreams.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/KoreaTime.h"
#include "game/rules/TimeText.h"

namespace YorlaAPI {
YORLA_TYPE(YorlaAPINetworkManager, AbstractNetworkManager, aPIModel, gameFSM, testUserIdToken);

namespace {
// The lambda takes an unsigned char because isalnum is undefined for negative values, which a
// plain char may hold for bytes beyond ASCII.
bool LooksLikeTestToken(const std::string& token) {
  return token.size() == 29 &&
         std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}
}  // namespace

// One pending WaitForResponse. Its shared_ptr in waits_ keeps it at a fixed address while the
// subscription's callback holds a raw pointer to it.
struct YorlaAPINetworkManager::Wait {
  engine::rx::Disposable subscription;
  bool over = false;
};

// Puts one slash between the parts, so "v1" and "use-heart" give "v1/use-heart", the path under
// which that handler is registered; neither part should bring its own slash.
std::string YorlaAPINetworkManager::CombineURL(std::string_view app, std::string_view method) {
  return std::string(app) + "/" + std::string(method);
}

// The proxy comes first, since the subscriptions below lead to it. A missing model or state
// machine, or an odd test token, only warns, and the rest of the setup goes on.
void YorlaAPINetworkManager::Start() {
  proxy_ = std::make_unique<PlayerPrefsProxy>(aPIModel);
  proxy_->OnRefused().Subscribe([this](const ServerRefusal& r) { SubjectOnRefused.OnNext(r); }).AddTo(this);
  if (!aPIModel) engine::Log::Warning(ToString() + " :: no aPIModel set");
  if (!LooksLikeTestToken(testUserIdToken))
    engine::Log::Warning(ToString() + " :: the test account's id token is not 29 letters and digits");
  if (FiniteStateMachine* fsm = gameFSM.get()) {
    fsm->OnStateChanged()
        .Where([](const std::string& name) { return name == "InGame"; })
        .Subscribe([this] {
          if (proxy_) proxy_->FlushLog();
        })
        .AddTo(this);
    // Home reached the first time (after the sign-in): what the last launch left in the log (a race's result after a
    // quit) goes now, not at the next race.
    fsm->OnStateChanged()
        .Where([](const std::string& name) { return name == "Lobby"; })
        .First()
        .Subscribe([this] {
          if (proxy_) proxy_->FlushLog();
        })
        .AddTo(this);
  } else {
    engine::Log::Warning(ToString() +
                         " :: no gameFSM set; the request log is not uploaded on entering InGame or Lobby");
  }
}

YorlaAPINetworkManager::~YorlaAPINetworkManager() { OnDestroy(); }

// The destructor calls this too, so it must bear being run twice: a second pass finds waits_ empty
// and proxy_ null. Waits are disposed before the list is cleared because their callbacks hold this
// and a raw pointer to their Wait.
void YorlaAPINetworkManager::OnDestroy() {
  for (auto& w : waits_) w->subscription.Dispose();
  waits_.clear();
  proxy_.reset();
}

// Gate for requests that need the proxy: without one, the caller still gets its answer at once, as
// (false, nothing).
template <class T>
bool YorlaAPINetworkManager::Routable(const char* operation, const Callback<T>& callback) const {
  if (proxy_) return true;
  engine::Log::Error(std::string(operation) + " before YorlaAPINetworkManager started; request not sent");
  if (callback) callback(false, Nothing<T>());
  return false;
}

template <class T>
void YorlaAPINetworkManager::SendGetRequest(const char* operation, const std::string& url, Callback<T> callback,
                                            int retryCount) {
  // The callback is moved only after Routable has returned true, as Routable itself may have to
  // call it.
  if (Routable(operation, callback)) proxy_->MediateGetRequest<T>(url, std::move(callback), retryCount);
}

template <class T>
void YorlaAPINetworkManager::SendPostRequest(const char* operation, const std::string& url, const Form& form,
                                             Callback<T> callback) {
  if (Routable(operation, callback)) proxy_->MediatePostRequest<T>(url, form, std::move(callback));
}

void YorlaAPINetworkManager::LoginByIdToken(const std::string& defaultName, const std::string& token,
                                            Callback<User> callback) {
  if (!Routable("LoginByIdToken", callback)) return;
  // Set before the sign-in is sent, so the proxy already has the token when it handles that
  // request.
  proxy_->SetupIDToken(token);
  SendGetRequest<User>("LoginByIdToken", ApiConstants::SignInPath(token, defaultName),
                       [this, callback](bool success, std::shared_ptr<User> user) {
                         // Noted before the caller hears of it, so the callback runs with the
                         // proxy already told of the account. proxy_ is checked again because it
                         // may have been reset since the request went out.
                         if (success && user && proxy_) proxy_->NoteSignIn(*user);
                         if (callback) callback(success, user);
                       });
}

void YorlaAPINetworkManager::LoginTestUser(std::function<void(std::shared_ptr<User>)> callback) {
  if (!proxy_) {
    engine::Log::Error("LoginTestUser before YorlaAPINetworkManager started; request not sent");
    if (callback) callback(nullptr);
    return;
  }
  LoginByIdToken("test", testUserIdToken, [this, callback](bool success, std::shared_ptr<User> user) {
    // A refused sign-in answers no account, whatever its body looks like.
    if (callback) callback(success ? user : nullptr);
    // Asked for after the caller's callback, and whether or not the sign-in succeeded.
    if (proxy_) proxy_->FetchUserData(nullptr);
  });
}

void YorlaAPINetworkManager::UseHeart(Callback<UserState> callback) {
  Form form;
  // Written as a time text because the on-device handler parses it back with ParseTimeText and
  // refuses what does not parse.
  form["use_at"] = FormatTimeText(KoreaTime::Now());
  SendPostRequest("UseHeart", CombineURL(v1, "use-heart"), form, std::move(callback));
}

void YorlaAPINetworkManager::AcquireHeart(Callback<UserState> callback) {
  SendGetRequest("AcquireHeart", CombineURL(v1, "acquire-heart"), std::move(callback));
}

void YorlaAPINetworkManager::HeartFreeExpired(Callback<UserState> callback) {
  SendGetRequest("HeartFreeExpired", CombineURL(v1, "heart-free-expired"), std::move(callback));
}

void YorlaAPINetworkManager::ChangeName(const std::string& username, Callback<ChangeUsername> callback) {
  Form form;
  form["name_to_change"] = username;
  SendPostRequest("ChangeName", CombineURL(v1, "change-user-name"), form, std::move(callback));
}

void YorlaAPINetworkManager::UpdateTier(std::shared_ptr<UserTier> targetTier, int ranking, bool watchedAd,
                                        Callback<UserTier> callback) {
  if (!targetTier) {
    engine::Log::Error("UpdateTier :: no target tier; request not sent");
    if (callback) callback(false, nullptr);
    return;
  }
  Form form;
  form["target_tier"] = targetTier->tier;
  form["target_rating"] = targetTier->rating;
  form["ranking"] = ranking;
  form["watched_ad"] = watchedAd ? 1 : 0;
  SendPostRequest("UpdateTier", CombineURL(v1, "tier-update"), form, std::move(callback));
}

void YorlaAPINetworkManager::GetUserInfo(Callback<User> callback) {
  if (Routable("GetUserInfo", callback)) proxy_->FetchUserData(std::move(callback));
}

void YorlaAPINetworkManager::GetLeaderboard(Callback<Leaderboard> callback) {
  SendGetRequest("GetLeaderboard", CombineURL(v1, "top-100"), std::move(callback));
}

void YorlaAPINetworkManager::ClaimTierReward(const std::string& tier, Callback<UserState> callback) {
  engine::Log::Info("Claim tier reward! tier :: " + tier);
  Form form;
  form["reward_type"] = tier;
  SendPostRequest("ClaimTierReward", CombineURL(v1, "claim-tier-reward"), form, std::move(callback));
}

void YorlaAPINetworkManager::RefillHeartByAd(Callback<UserState> callback) {
  // An explicit empty object, {}: a default Form would be null until a key is set.
  SendPostRequest("RefillHeartByAd", CombineURL(v1, "refill-hearts-by-ad"), Form::object(), std::move(callback));
}

void YorlaAPINetworkManager::GetShopItems(Callback<ShopItemList> callback) {
  SendGetRequest("GetShopItems", CombineURL(v1, "shop-items"), std::move(callback));
}

void YorlaAPINetworkManager::PurchaseItem(int itemID, Callback<UserState> callback) {
  Form form;
  form["id"] = itemID;
  SendPostRequest("PurchaseItem", CombineURL(v1, "purchase-item"), form, std::move(callback));
}

void YorlaAPINetworkManager::UseItem(bool shield, bool booster, Callback<Unit> callback) {
  // With nothing to spend, success is answered at once and no request is made, so this holds even
  // before Start.
  if (!shield && !booster) {
    if (callback) callback(true, Nothing<Unit>());
    return;
  }
  Form form;
  // Both members are sent, even when false, and as booleans: the on-device handler refuses numbers
  // and strings here.
  form["shield"] = shield;
  form["booster"] = booster;
  SendPostRequest("UseItem", CombineURL(v1, "use-item"), form, std::move(callback));
}

void YorlaAPINetworkManager::UploadRaceRecord(const std::string& record, int ranking) {
  if (!proxy_) return;
  Form form;
  form["record"] = record;
  form["ranking"] = ranking;
  // Through the log, so a race played offline is replayed once it reaches the server; flushed now so that the
  // server has the verdict by the time the results screen sends the tier update.
  proxy_->WriteLog(ProxyLog(RequestType::POST, CombineURL(v1, "race-record"), form.dump()));
  proxy_->FlushLog();
}

void YorlaAPINetworkManager::ClaimTutorialReward(Callback<Unit> callback) {
  SendPostRequest<Unit>("ClaimTutorialReward", CombineURL(v1, "claim-tutorial-reward"), Form::object(),
                        [this, callback](bool success, std::shared_ptr<Unit>) {
                          if (!success) return;
                          // Answered once the account is fetched again, so that whoever hears the answer finds
                          // the reward in the model; the claim stands whatever the fetch does.
                          auto answer = [callback](bool, std::shared_ptr<User>) {
                            if (callback) callback(true, Nothing<Unit>());
                          };
                          if (proxy_)
                            proxy_->FetchUserData(answer);
                          else
                            answer(true, nullptr);
                        });
}

// Raises waitingForResponse_ until the proxy's next response or five seconds, whichever is first,
// and returns without blocking. A response after 2 seconds ends the wait, and First ignores the
// timer's later tick.
AbstractNetworkManager& YorlaAPINetworkManager::WaitForResponse() {
  // Finished waits are removed here, on the next call, and not in their own callback, where
  // erasing one would destroy the subscription while it is running.
  std::erase_if(waits_, [](const std::shared_ptr<Wait>& w) { return w->over; });
  waitingForResponse_.SetValue(true);
  auto wait = std::make_shared<Wait>();
  waits_.push_back(wait);
  auto answered = proxy_ ? proxy_->OnGetResponse() : engine::rx::Observable<Unit>();
  // The callback captures a raw pointer, as a shared one would have the Wait own a subscription
  // that in turn owns the Wait.
  wait->subscription = engine::rx::Merge(answered, engine::rx::Timer(5.0)).First().Subscribe([this, w = wait.get()] {
    w->over = true;
    waitingForResponse_.SetValue(false);
  });
  return *this;
}

}  // namespace YorlaAPI
