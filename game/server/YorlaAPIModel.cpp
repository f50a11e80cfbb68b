/*
 * Holds the account's server state as observable properties and spreads incoming records over
 * them. SetUser stores the whole account, then passes its nested records to SetUserState and
 * SetUserTier, which also write them into the account record. The state, tier and name setters
 * therefore need an account first and throw std::out_of_range without one. InitializeAPIData
 * replaces the property objects themselves, so followers must subscribe again when
 * OnPropertiesRemade is raised.
 */
#include "game/server/YorlaAPIModel.h"

#include <stdexcept>

#include "engine/object/Reflect.h"

namespace YorlaAPI {

YORLA_TYPE(YorlaAPIModel, engine::Asset);

// Properties exist from the start so early readers see defaults; start-up recreates them once.
YorlaAPIModel::YorlaAPIModel() { InitializeAPIData(); }

void YorlaAPIModel::InitializeAPIData() {
  using engine::rx::ReactiveProperty;
  // Each assignment destroys the previous property object, so a pointer or reference taken to one
  // earlier must not be used afterwards.
  user = std::make_unique<ReactiveProperty<std::shared_ptr<User>>>(nullptr);
  leaderboard = std::make_unique<ReactiveProperty<std::shared_ptr<Leaderboard>>>(nullptr);
  userName = std::make_unique<ReactiveProperty<std::string>>("");
  heart = std::make_unique<ReactiveProperty<int>>(0);
  pearl = std::make_unique<ReactiveProperty<int>>(0);
  gold = std::make_unique<ReactiveProperty<int>>(0);
  todayHeartAdCount = std::make_unique<ReactiveProperty<int>>(0);
  doneTutorial = std::make_unique<ReactiveProperty<bool>>(false);
  adRemoved = std::make_unique<ReactiveProperty<bool>>(false);
  shield = std::make_unique<ReactiveProperty<int>>(0);
  booster = std::make_unique<ReactiveProperty<int>>(0);
  userState = std::make_unique<ReactiveProperty<std::shared_ptr<UserState>>>(nullptr);
  heartFilledAt = std::make_unique<ReactiveProperty<std::string>>("");
  heartFreeUntil = std::make_unique<ReactiveProperty<std::string>>("");
  userTier = std::make_unique<ReactiveProperty<std::shared_ptr<UserTier>>>(nullptr);
  itemGroupList = std::make_unique<ReactiveProperty<std::shared_ptr<ItemGroupList>>>(nullptr);
  // Raised last, so a handler finds every property already replaced.
  OnPropertiesRemade.Invoke();
}

void YorlaAPIModel::SetUser(std::shared_ptr<User> u) {
  if (!u) return;
  // Must come before the nested setters, which write into the record held here.
  user->SetValue(u);
  userName->SetValue(u->username);
  // A server answer may lack the nested records; keep the model's invariant with empty ones.
  if (!u->user_state) u->user_state = std::make_shared<UserState>();
  if (!u->user_tier) u->user_tier = std::make_shared<UserTier>();
  SetUserState(u->user_state);
  SetUserTier(u->user_tier);
}

void YorlaAPIModel::SetUserState(std::shared_ptr<UserState> s) {
  if (!s) return;
  heart->SetValue(s->heart);
  pearl->SetValue(s->pearl);
  gold->SetValue(s->gold);
  todayHeartAdCount->SetValue(s->today_heart_ad_count);
  heartFilledAt->SetValue(s->heart_filled_at);
  heartFreeUntil->SetValue(s->heart_free_until);
  shield->SetValue(s->shield);
  booster->SetValue(s->booster);
  adRemoved->SetValue(s->ad_removed);
  doneTutorial->SetValue(s->done_tutorial);
  if (!user->Value()) throw std::out_of_range("SetUserState before an account was set");
  // Attached to the account before userState is published, so a follower of userState finds the
  // same record through `user`.
  user->Value()->user_state = s;
  userState->SetValue(s);
}

void YorlaAPIModel::SetUserTier(std::shared_ptr<UserTier> t) {
  if (!t) return;
  if (!user->Value()) throw std::out_of_range("SetUserTier before an account was set");
  user->Value()->user_tier = t;
  userTier->SetValue(t);
}

void YorlaAPIModel::SetUserName(const std::string& n) {
  userName->SetValue(n);
  if (!user->Value()) throw std::out_of_range("SetUserName before an account was set");
  user->Value()->username = n;
}

// Unlike the record setters above, these two store a null as given and need no account.
void YorlaAPIModel::SetItemGroupList(std::shared_ptr<ItemGroupList> list) { itemGroupList->SetValue(std::move(list)); }
void YorlaAPIModel::SetLeaderboard(std::shared_ptr<Leaderboard> l) { leaderboard->SetValue(std::move(l)); }

}  // namespace YorlaAPI
