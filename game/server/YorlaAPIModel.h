#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Event.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/rules/Records.h"

namespace YorlaAPI {

using ItemGroupList = std::vector<std::shared_ptr<ItemGroup>>;

/// The signed-in user's server state as observable properties; one shared asset. Records are held by shared_ptr, so
/// "the same value" is the same record object: whoever changes a record must hand it over again.
class YorlaAPIModel : public engine::Asset {
 public:
  template <class T>
  using Property = std::unique_ptr<engine::rx::ReactiveProperty<T>>;

  YorlaAPIModel();

  /// Creates every property anew with its default; earlier subscriptions stay with the old properties.
  void InitializeAPIData();
  /// Raised at the end of InitializeAPIData, so that whoever follows the properties can follow the new ones.
  engine::Event<> OnPropertiesRemade;
  void SetUser(std::shared_ptr<User> u);
  /// Requires an account set first (it writes into the record held by `user`).
  void SetUserState(std::shared_ptr<UserState> s);
  void SetUserTier(std::shared_ptr<UserTier> t);
  void SetUserName(const std::string& n);
  void SetItemGroupList(std::shared_ptr<ItemGroupList> list);
  void SetLeaderboard(std::shared_ptr<Leaderboard> l);

  // In the order the model declares them.
  Property<std::shared_ptr<User>> user;
  Property<std::shared_ptr<Leaderboard>> leaderboard;
  Property<std::string> userName;
  Property<int> heart;
  Property<int> pearl;
  Property<int> gold;
  Property<int> todayHeartAdCount;
  Property<bool> doneTutorial;
  Property<bool> adRemoved;
  Property<int> shield;
  Property<int> booster;
  Property<std::shared_ptr<UserState>> userState;
  Property<std::string> heartFilledAt;
  Property<std::string> heartFreeUntil;
  Property<std::shared_ptr<UserTier>> userTier;
  Property<std::shared_ptr<ItemGroupList>> itemGroupList;
};

}  // namespace YorlaAPI
