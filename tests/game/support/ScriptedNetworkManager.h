/*
 * Replaces the server with answers a test supplies, so game code can be run through success,
 * failure and late replies without a network. Most operations format a call line and hand it, with
 * the matching answer function and the caller's callback, to Op, which records the line and then
 * delivers or queues the answer. UploadRaceRecord and WaitForResponse have no answer to give and
 * bypass Op. Set the answer functions before the operation is called, since Op copies them at that
 * moment.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/server/AbstractNetworkManager.h"

/// A network manager whose answers the test scripts: each operation writes its name (with its arguments) into
/// `calls` and answers at once with what its answer function returns; a null answer is a failure, and so is an
/// operation the test left unscripted (with an Info line saying so). With `deferred` set, answers wait in `pending`
/// until the test calls AnswerPending(). Fakes with answers of their own derive from it and override those.
class ScriptedNetworkManager : public YorlaAPI::AbstractNetworkManager {
 public:
  template <class T>
  using Answer = std::function<std::shared_ptr<T>()>;

  // In the order the operations were called, which with deferred answers is not the order of
  // delivery. Tests that compare these lines depend on their exact wording.
  std::vector<std::string> calls;
  // Takes the login's arguments, unlike the answers below, so LoginByIdToken wraps it to fit Op.
  std::function<std::shared_ptr<YorlaAPI::User>(const std::string& name, const std::string& token)> login;
  Answer<YorlaAPI::User> testUser, userInfo;
  Answer<YorlaAPI::UserState> useHeart, acquireHeart, heartFreeExpired, claimTierReward, refillHeartByAd, purchaseItem;
  Answer<YorlaAPI::ChangeUsername> changeName;
  Answer<YorlaAPI::UserTier> updateTier;
  Answer<YorlaAPI::Leaderboard> leaderboard;
  Answer<YorlaAPI::ShopItemList> shopItems;
  Answer<YorlaAPI::Unit> useItem, claimTutorialReward;
  /// The race records uploaded, in order.
  std::vector<std::string> records;
  // Read at each operation. Turning it off does not deliver what is already pending, so later
  // answers then overtake the held ones.
  bool deferred = false;
  std::vector<std::function<void()>> pending;

  /// Delivers the answers held back so far, in order.
  void AnswerPending() {
    // The list is moved out first because a callback may start another operation: its deferred
    // answer joins the emptied list and waits for the next AnswerPending, without disturbing this
    // loop.
    auto now = std::move(pending);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    pending.clear();
    for (auto& f : now) f();
  }

  void LoginByIdToken(const std::string& defaultName, const std::string& token,
                      YorlaAPI::Callback<YorlaAPI::User> callback) override {
    Answer<YorlaAPI::User> answer;
    // Without a login function the answer stays empty and Op treats the call as unscripted. The
    // wrapper reads `login` on delivery, so a deferred login uses the function set by then, and
    // one must still be set.
    if (login) answer = [this, defaultName, token] { return login(defaultName, token); };
    Op("LoginByIdToken " + defaultName + " " + token, answer, std::move(callback));
  }
  void LoginTestUser(std::function<void(std::shared_ptr<YorlaAPI::User>)> callback) override {
    // This callback has no success flag; a null user is its only sign of failure.
    Op<YorlaAPI::User>("LoginTestUser", testUser, [callback](bool, std::shared_ptr<YorlaAPI::User> user) {
      if (callback) callback(user);
    });
  }
  void UseHeart(YorlaAPI::Callback<YorlaAPI::UserState> c) override { Op("UseHeart", useHeart, c); }
  void AcquireHeart(YorlaAPI::Callback<YorlaAPI::UserState> c) override { Op("AcquireHeart", acquireHeart, c); }
  void HeartFreeExpired(YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("HeartFreeExpired", heartFreeExpired, c);
  }
  void ChangeName(const std::string& username, YorlaAPI::Callback<YorlaAPI::ChangeUsername> c) override {
    Op("ChangeName " + username, changeName, c);
  }
  void UpdateTier(std::shared_ptr<YorlaAPI::UserTier> target, int ranking, bool watchedAd,
                  YorlaAPI::Callback<YorlaAPI::UserTier> c) override {
    // Tier 9 with rating 0, ranking 3 and a watched ad is recorded as "UpdateTier 9/0 3 1"; a null
    // target is written as "-".
    const std::string to = target ? std::to_string(target->tier) + "/" + std::to_string(target->rating) : "-";
    Op("UpdateTier " + to + " " + std::to_string(ranking) + " " + std::to_string(watchedAd), updateTier, c);
  }
  void GetUserInfo(YorlaAPI::Callback<YorlaAPI::User> c) override { Op("GetUserInfo", userInfo, c); }
  void GetLeaderboard(YorlaAPI::Callback<YorlaAPI::Leaderboard> c) override { Op("GetLeaderboard", leaderboard, c); }
  void ClaimTierReward(const std::string& tier, YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("ClaimTierReward " + tier, claimTierReward, c);
  }
  void RefillHeartByAd(YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("RefillHeartByAd", refillHeartByAd, c);
  }
  void GetShopItems(YorlaAPI::Callback<YorlaAPI::ShopItemList> c) override { Op("GetShopItems", shopItems, c); }
  void PurchaseItem(int itemID, YorlaAPI::Callback<YorlaAPI::UserState> c) override {
    Op("PurchaseItem " + std::to_string(itemID), purchaseItem, c);
  }
  void UseItem(bool shield, bool booster, YorlaAPI::Callback<YorlaAPI::Unit> c) override {
    // Both places are always filled, so a shield alone reads "UseItem shield -".
    Op(std::string("UseItem ") + (shield ? "shield" : "-") + " " + (booster ? "booster" : "-"), useItem, c);
  }
  void ClaimTutorialReward(YorlaAPI::Callback<YorlaAPI::Unit> c) override {
    Op("ClaimTutorialReward", claimTutorialReward, c);
  }
  void UploadRaceRecord(const std::string& record, int ranking) override {
    // The call line carries only the ranking; the record's text goes to `records`, one entry per
    // upload.
    calls.push_back("UploadRaceRecord " + std::to_string(ranking));
    records.push_back(record);
  }
  // Returns at once, even with answers pending, and hands back this object so that a chained
  // operation is recorded here too.
  AbstractNetworkManager& WaitForResponse() override {
    calls.push_back("WaitForResponse");
    return *this;
  }

 private:
  template <class T>
  void Op(std::string call, const Answer<T>& answer, YorlaAPI::Callback<T> callback) {
    // Logged before the next line moves `call` away.
    if (!answer) engine::Log::Info("ScriptedNetworkManager :: " + call + " is not scripted; answered as a failure");
    // Recorded before delivery, so operations started by the callback come after this one in
    // `calls`.
    calls.push_back(std::move(call));
    // Captures copies, because a deferred delivery runs after the parameters are gone. The answer
    // function itself runs on delivery, so its result reflects the test's state at that time.
    auto deliver = [answer, callback] {
      auto r = answer ? answer() : nullptr;
      if (callback) callback(r != nullptr, r);
    };
    if (deferred)
      pending.push_back(deliver);
    else
      deliver();
  }
};
