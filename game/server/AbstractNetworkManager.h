#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/object/Component.h"
#include "engine/rx/Observer.h"
#include "game/rules/Records.h"

namespace YorlaAPI {

/// The answer of operations that answer nothing but their success.
using Unit = engine::rx::Unit;

/// Every server answer: the success flag first, the answer record second (null when there is none). Called on the
/// main thread, at once or from a later frame. An empty function is allowed wherever a callback is taken.
template <class T>
using Callback = std::function<void(bool success, std::shared_ptr<T> result)>;

/// The "nothing" of an answer: no record, or for Unit answers the unit value itself (never null), since there is
/// nothing to tell apart.
template <class T>
std::shared_ptr<T> Nothing() {
  if constexpr (std::is_same_v<T, Unit>)
    return std::make_shared<Unit>();
  else
    return nullptr;
}

/// The one interface for every server request. The HTTP client and the offline pseudo server implement it; callers
/// reach the configured one through CoreSystem::networkManager(). Operations are in slot order. Every one is pure, so
/// an implementation that lacks one does not compile. A caller that can be destroyed before the answer comes (it
/// may come frames later) captures itself as an engine::Ref, never as a raw `this`.
class AbstractNetworkManager : public engine::Component {
 public:
  /// Signs in with the id token of the game-services account; `defaultName` becomes the name of a new account.
  virtual void LoginByIdToken(const std::string& defaultName, const std::string& token, Callback<User> callback) = 0;
  /// Signs in as the test account. The callback carries only the account (null when the sign-in failed).
  virtual void LoginTestUser(std::function<void(std::shared_ptr<User>)> callback) = 0;
  virtual void UseHeart(Callback<UserState> callback) = 0;
  virtual void AcquireHeart(Callback<UserState> callback) = 0;
  virtual void HeartFreeExpired(Callback<UserState> callback) = 0;
  virtual void ChangeName(const std::string& username, Callback<ChangeUsername> callback) = 0;
  /// `ranking` is the finishing place counted from 0.
  virtual void UpdateTier(std::shared_ptr<UserTier> targetTier, int ranking, bool watchedAd,
                          Callback<UserTier> callback) = 0;
  /// The callback may be empty.
  virtual void GetUserInfo(Callback<User> callback) = 0;
  virtual void GetLeaderboard(Callback<Leaderboard> callback) = 0;
  /// `tier` is the lower-case name of the tier whose reward is claimed ("pro").
  virtual void ClaimTierReward(const std::string& tier, Callback<UserState> callback) = 0;
  virtual void RefillHeartByAd(Callback<UserState> callback) = 0;
  virtual void GetShopItems(Callback<ShopItemList> callback) = 0;
  /// `itemID` is a ShopItem id; 99 buys a random character.
  virtual void PurchaseItem(int itemID, Callback<UserState> callback) = 0;
  virtual void UseItem(bool shield, bool booster, Callback<Unit> callback) = 0;
  virtual void ClaimTutorialReward(Callback<Unit> callback) = 0;
  /// Hands the record of the race just finished (RaceRecording's text) and the place the race gave (from 0) to the
  /// server, which replays it; kept on the device until it is uploaded. No answer: the server's verdict shows in the
  /// standing it keeps.
  virtual void UploadRaceRecord(const std::string& record, int ranking) = 0;
  /// Chain it in front of an operation (`WaitForResponse().ChangeName(...)`): returns the manager itself.
  virtual AbstractNetworkManager& WaitForResponse() = 0;
};

}  // namespace YorlaAPI
