#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/rx/FrameScheduler.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

namespace YorlaAPI {

/// The server in the app: answers every operation from simple local rules applied to a copy of the model's current
/// state (taken when the operation is called), on a fixed dummy account, a generated leaderboard and a small
/// catalogue; most answers come 0.15 s later, like a network's. It never writes the model: callers put answers in,
/// as with the real server. Used when the configuration's usePseudoNetwork is set.
///
/// Its rules differ from the device-side ones of the request proxy where callers can see it: acquiring a heart
/// refuses only at exactly 5 and dates the next heart from now; using a heart ignores any free period.
class PseudoNetworkManager : public AbstractNetworkManager {
 public:
  /// What the random character (item 99) costs in pearls.
  static constexpr int randomCharacterItemId = 99;
  static constexpr int randomCharacterPrice = 5;

  /// The user model. Scene setting.
  YorlaAPIModel* aPIModel = nullptr;
  /// The signed-in account it stands for. Scene setting (a User record in its JSON shape); a full-hearted guest
  /// unless set.
  std::shared_ptr<User> dummyUser;

  PseudoNetworkManager();
  ~PseudoNetworkManager() override;

  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

  /// Answers (true, dummyUser) after 0.15 s; the token goes nowhere.
  void LoginByIdToken(const std::string& defaultName, const std::string& token, Callback<User> callback) override;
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
  /// Buys a catalogue entry by id (for pearls, or free for an "ad" entry: the ad was watched), or the random
  /// character (99) for randomCharacterPrice pearls; refused (false, unchanged copy) when pearls are short or the id
  /// is unknown. Answers the new state copy after 0.15 s.
  void PurchaseItem(int itemID, Callback<UserState> callback) override;
  /// Spends from the copy like the request proxy: refused when a wanted item is not held. Answers (result, nothing)
  /// after 0.15 s.
  void UseItem(bool shield, bool booster, Callback<Unit> callback) override;
  /// Marks the dummy account's tutorial done (the next account answer carries it) and answers (true, nothing) after
  /// 0.15 s.
  void ClaimTutorialReward(Callback<Unit> callback) override;
  void UploadRaceRecord(const std::string& record, int ranking) override;
  /// Answers come on their own schedule here, so there is nothing to wait for: returns this manager.
  AbstractNetworkManager& WaitForResponse() override { return *this; }

  /// Runs `action` 0.15 s of game time from now, on the main thread; dropped if this manager is destroyed first.
  void DelayedInvoke(std::function<void()> action);
  /// A new UserState with every field of `us` (an empty one for null).
  static std::shared_ptr<UserState> CopyUserState(const std::shared_ptr<UserState>& us);
  /// 100 rows Hi0..Hi99, rating 10000 down to 9010, rank 1 to 100, tier 0; an empty own row.
  static std::shared_ptr<Leaderboard> GetDummyLeaderboard();
  /// The dummy catalogue, a new list on each call.
  static std::shared_ptr<ShopItemList> GetDummyShopItems();

 private:
  /// The copy of the model's current state.
  std::shared_ptr<UserState> StateCopy() const;

  std::vector<engine::rx::FrameScheduler::TaskId> pending_;
};

}  // namespace YorlaAPI
