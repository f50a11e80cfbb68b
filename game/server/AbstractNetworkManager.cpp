/*
 * Gives each server operation a fallback that fails at once. An operation that a derived manager
 * does not override logs an Error through NotImplemented and then answers its callback before
 * returning, so the caller is not left waiting. Nothing is sent and no state is kept. Callers must
 * therefore cope with a callback that runs inside their own call.
 */
#include "game/server/AbstractNetworkManager.h"

#include "engine/log/Log.h"

namespace YorlaAPI {

// The fallback name covers objects whose type name is empty, so the log line still names a class.
std::string AbstractNetworkManager::ClassName() const {
  return TypeName().empty() ? std::string("AbstractNetworkManager") : TypeName();
}

void AbstractNetworkManager::NotImplemented(const char* operation) const {
  engine::Log::Error(std::string(operation) + " is not implemented by " + ClassName());
}

void AbstractNetworkManager::LoginByIdToken(const std::string&, const std::string&, Callback<User> callback) {
  NotImplemented("LoginByIdToken");
  // The test is needed because calling an empty std::function throws; the other operations guard
  // their callbacks the same way.
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::LoginTestUser(std::function<void(std::shared_ptr<User>)> callback) {
  NotImplemented("LoginTestUser");
  // This callback has no success flag, so the null account alone reports the failure.
  if (callback) callback(nullptr);
}

void AbstractNetworkManager::UseHeart(Callback<UserState> callback) {
  NotImplemented("UseHeart");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::AcquireHeart(Callback<UserState> callback) {
  NotImplemented("AcquireHeart");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::HeartFreeExpired(Callback<UserState> callback) {
  NotImplemented("HeartFreeExpired");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::ChangeName(const std::string&, Callback<ChangeUsername> callback) {
  NotImplemented("ChangeName");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::UpdateTier(std::shared_ptr<UserTier>, int, bool, Callback<UserTier> callback) {
  NotImplemented("UpdateTier");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::GetUserInfo(Callback<User> callback) {
  NotImplemented("GetUserInfo");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::GetLeaderboard(Callback<Leaderboard> callback) {
  NotImplemented("GetLeaderboard");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::ClaimTierReward(const std::string&, Callback<UserState> callback) {
  NotImplemented("ClaimTierReward");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::RefillHeartByAd(Callback<UserState> callback) {
  NotImplemented("RefillHeartByAd");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::GetShopItems(Callback<ShopItemList> callback) {
  NotImplemented("GetShopItems");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::PurchaseItem(int, Callback<UserState> callback) {
  NotImplemented("PurchaseItem");
  if (callback) callback(false, nullptr);
}

void AbstractNetworkManager::UseItem(bool, bool, Callback<Unit> callback) {
  NotImplemented("UseItem");
  // Nothing<Unit>() yields a real unit value, not null, so a callback may dereference the result
  // even on failure; success has to be read from the flag.
  if (callback) callback(false, Nothing<Unit>());
}

void AbstractNetworkManager::ClaimTutorialReward(Callback<Unit> callback) {
  NotImplemented("ClaimTutorialReward");
  if (callback) callback(false, Nothing<Unit>());
}

// Returns at once without waiting, so a chained operation starts immediately on this same manager;
// an override can add real waiting without changing the callers.
AbstractNetworkManager& AbstractNetworkManager::WaitForResponse() { return *this; }

}  // namespace YorlaAPI
