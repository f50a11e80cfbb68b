#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "game/network/PlayerPrefsProxy.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

class FiniteStateMachine;

namespace YorlaAPI {

/// The game server's client over HTTP: form-encoded requests, JSON answers. Every request goes through its
/// PlayerPrefsProxy, which answers the heart and item requests on the device and uploads them later, each time the
/// game machine enters "InGame". Lives on a node of the core scene that stays inactive until the start-up step
/// activates it; before its Start no request can be routed (each then answers (false, nothing) with an Error line).
class YorlaAPINetworkManager : public AbstractNetworkManager {
 public:
  static constexpr std::string_view v1 = "v1";
  static constexpr std::string_view afauth = "afauth";
  /// The test account's id token unless the scene sets another (29 letters and digits). Never logged.
  static constexpr std::string_view defaultTestUserIdToken = "YorlaTest0Account0Token0x29ch";

  /// The user model. Scene setting.
  YorlaAPIModel* aPIModel = nullptr;
  /// The application's state machine; entering its "InGame" state uploads the request log. Scene setting.
  engine::Ref<FiniteStateMachine> gameFSM;
  /// The id token LoginTestUser signs in with. Scene setting; never logged.
  std::string testUserIdToken{defaultTestUserIdToken};

  ~YorlaAPINetworkManager() override;

  void Reflect(engine::Reflector& r) override;
  /// Creates the proxy and arms the log upload.
  void Start() override;
  void OnDestroy() override;

  void LoginByIdToken(const std::string& defaultName, const std::string& token, Callback<User> callback) override;
  /// Signs in with "test" and testUserIdToken; answers whatever the outcome (the account when the sign-in succeeded,
  /// null when it failed, by the same 2xx rule as every operation), then fetches the account.
  void LoginTestUser(std::function<void(std::shared_ptr<User>)> callback) override;
  void UseHeart(Callback<UserState> callback) override;
  void AcquireHeart(Callback<UserState> callback) override;
  void HeartFreeExpired(Callback<UserState> callback) override;
  void ChangeName(const std::string& username, Callback<ChangeUsername> callback) override;
  void UpdateTier(std::shared_ptr<UserTier> targetTier, int ranking, bool watchedAd,
                  Callback<UserTier> callback) override;
  void GetUserInfo(Callback<User> callback) override;
  void GetLeaderboard(Callback<Leaderboard> callback) override;
  void ClaimTierReward(const std::string& tier, Callback<UserState> callback) override;
  void RefillHeartByAd(Callback<UserState> callback) override;
  void GetShopItems(Callback<ShopItemList> callback) override;
  void PurchaseItem(int itemID, Callback<UserState> callback) override;
  /// Both false: answers (true, nothing) at once and sends nothing.
  void UseItem(bool shield, bool booster, Callback<Unit> callback) override;
  /// On success fetches the account, then answers (true, nothing); a failure never calls the callback.
  void ClaimTutorialReward(Callback<Unit> callback) override;
  void UploadRaceRecord(const std::string& record, int ranking) override;
  /// Sets waitingForResponse until the next answer of the server (any request's) or 5 s of game time, whichever
  /// comes first. Returns this manager for the operation that follows.
  AbstractNetworkManager& WaitForResponse() override;

  /// True while a caller waits for an answer (the network-waiting popup shows meanwhile). Only WaitForResponse
  /// moves it.
  const engine::rx::ReactiveProperty<bool>& waitingForResponse() const { return waitingForResponse_; }
  /// The server's refusals of this manager's requests, sent now or from the log (whoever tells the player listens
  /// here from any moment, before or after Start).
  engine::rx::Observable<ServerRefusal> OnRefused() const { return SubjectOnRefused.AsObservable(); }
  /// The proxy; null until Start.
  PlayerPrefsProxy* proxy() const { return proxy_.get(); }

  /// "app/method".
  static std::string CombineURL(std::string_view app, std::string_view method);

 private:
  template <class T>
  void SendGetRequest(const char* operation, const std::string& url, Callback<T> callback, int retryCount = 0);
  template <class T>
  void SendPostRequest(const char* operation, const std::string& url, const Form& form, Callback<T> callback);
  /// False (with the Error line and the callback's failure) before Start.
  template <class T>
  bool Routable(const char* operation, const Callback<T>& callback) const;

  engine::rx::ReactiveProperty<bool> waitingForResponse_{false};
  engine::rx::Subject<ServerRefusal> SubjectOnRefused;
  std::unique_ptr<PlayerPrefsProxy> proxy_;
  struct Wait;
  std::vector<std::shared_ptr<Wait>> waits_;
};

}  // namespace YorlaAPI
