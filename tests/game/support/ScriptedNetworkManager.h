#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/server/AbstractNetworkManager.h"

/// A network manager whose answers the test scripts: each operation writes its name (with its arguments) into
/// `calls` and answers at once with what its answer function returns; a null answer, or no function, is a failure.
/// With `deferred` set, answers wait in `pending` until the test calls Answer().
class ScriptedNetworkManager : public YorlaAPI::AbstractNetworkManager {
 public:
  template <class T>
  using Answer = std::function<std::shared_ptr<T>()>;

  std::vector<std::string> calls;
  Answer<YorlaAPI::UserState> useHeart, acquireHeart, heartFreeExpired, refillHeartByAd;
  std::function<std::shared_ptr<YorlaAPI::User>(const std::string& name, const std::string& token)> login;
  Answer<YorlaAPI::User> userInfo;
  Answer<YorlaAPI::Leaderboard> leaderboard;
  Answer<YorlaAPI::Unit> useItem;
  bool deferred = false;
  std::vector<std::function<void()>> pending;

  /// Delivers the answers held back so far, in order.
  void AnswerPending() {
    auto now = std::move(pending);
    pending.clear();
    for (auto& f : now) f();
  }

  void LoginByIdToken(const std::string& defaultName, const std::string& token,
                      YorlaAPI::Callback<YorlaAPI::User> callback) override {
    calls.push_back("LoginByIdToken " + defaultName + " " + token);
    Reply<YorlaAPI::User>([=, this] { return login ? login(defaultName, token) : nullptr; }, callback);
  }
  void UseHeart(YorlaAPI::Callback<YorlaAPI::UserState> c) override { Op("UseHeart", useHeart, c); }
  void AcquireHeart(YorlaAPI::Callback<YorlaAPI::UserState> c) override { Op("AcquireHeart", acquireHeart, c); }
  void HeartFreeExpired(YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("HeartFreeExpired", heartFreeExpired, c);
  }
  void RefillHeartByAd(YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("RefillHeartByAd", refillHeartByAd, c);
  }
  void GetUserInfo(YorlaAPI::Callback<YorlaAPI::User> c) override { Op("GetUserInfo", userInfo, c); }
  void GetLeaderboard(YorlaAPI::Callback<YorlaAPI::Leaderboard> c) override { Op("GetLeaderboard", leaderboard, c); }
  void UseItem(bool shield, bool booster, YorlaAPI::Callback<YorlaAPI::Unit> callback) override {
    calls.push_back(std::string("UseItem ") + (shield ? "shield" : "-") + " " + (booster ? "booster" : "-"));
    Reply<YorlaAPI::Unit>([this] { return useItem ? useItem() : nullptr; }, callback);
  }
  AbstractNetworkManager& WaitForResponse() override {
    calls.push_back("WaitForResponse");
    return *this;
  }

 private:
  template <class T>
  void Op(const char* name, const Answer<T>& answer, YorlaAPI::Callback<T> callback) {
    calls.push_back(name);
    Reply<T>([answer] { return answer ? answer() : nullptr; }, callback);
  }
  template <class T>
  void Reply(std::function<std::shared_ptr<T>()> make, YorlaAPI::Callback<T> callback) {
    auto deliver = [make, callback] {
      auto r = make();
      if (callback) callback(r != nullptr, r);
    };
    if (deferred)
      pending.push_back(deliver);
    else
      deliver();
  }
};
