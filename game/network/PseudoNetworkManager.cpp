/*
 * Answers the game's server operations inside the app. Operations on hearts, items and pearls
 * change a copy of the model's state and most hand that copy to the callback, while logins and
 * GetUserInfo hand out the shared dummyUser itself. DelayedInvoke puts most answers on the frame
 * scheduler and notes their ids in pending_, which OnDestroy cancels so that no waiting answer
 * touches a destroyed manager. A few operations, such as ClaimTierReward and GetShopItems, call
 * back before they return, so a caller must cope with both.
 */
#include "game/network/PseudoNetworkManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/KoreaTime.h"
#include "game/rules/Tier.h"
#include "game/rules/TimeText.h"
#include "game/server/RecordSerializer.h"
#include "game/server/ServerConstants.h"

namespace YorlaAPI {
YORLA_TYPE(PseudoNetworkManager, AbstractNetworkManager, aPIModel, dummyUser);

namespace {
using std::chrono::minutes;
using std::chrono::seconds;

constexpr double kAnswerDelay = 0.15;

std::string Upper(std::string s) {
  // std::toupper is undefined for negative values other than EOF, which a plain char can hold;
  // hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "1 hr", "3 hours", "1 Day", "30 min": the length of a free-heart entry, as its label says.
std::optional<seconds> DurationOf(const std::string& detail) {
  std::size_t i = 0;
  long n = 0;
  while (i < detail.size() && std::isdigit(static_cast<unsigned char>(detail[i]))) {
    n = n * 10 + (detail[i] - '0');
    // Checked after each digit, so n never exceeds 1000009 and cannot overflow, however long the
    // label is.
    if (n > 100000) return std::nullopt;
    ++i;
  }
  if (i == 0) return std::nullopt;
  while (i < detail.size() && detail[i] == ' ') ++i;
  // Units are matched by their beginning in upper case, so singular and plural both work: "3
  // hours" gives n = 3 and "HOURS", which is 10800 seconds.
  const std::string unit = Upper(detail.substr(i));
  if (unit.rfind("MIN", 0) == 0) return minutes(n);
  if (unit.rfind("HR", 0) == 0 || unit.rfind("HOUR", 0) == 0) return std::chrono::hours(n);
  if (unit.rfind("DAY", 0) == 0) return std::chrono::hours(24 * n);
  return std::nullopt;
}

std::shared_ptr<ShopItem> Item(int id, const char* type, int quantity, const char* detail, int price,
                               const char* paidBy, const char* group) {
  auto item = std::make_shared<ShopItem>();
  item->id = id;
  item->item_type = type;
  item->quantity = quantity;
  item->detail = detail;
  item->price = price;
  item->paid_by = paidBy;
  item->group_name = group;
  return item;
}

// Gives what the entry sells; false when its type or length cannot be read.
bool Apply(const ShopItem& item, UserState& s) {
  // Each branch that returns false does so before it changes the state.
  if (item.item_type == "heart") {
    s.heart += item.quantity;
  } else if (item.item_type == "shield") {
    s.shield += item.quantity;
  } else if (item.item_type == "booster") {
    s.booster += item.quantity;
  } else if (item.item_type == "heart_free") {
    const auto length = DurationOf(item.detail);
    if (!length) return false;
    DateTime from = KoreaTime::Now();
    // A period still running is extended, not replaced: with 20 minutes left, a "1 hr" entry ends
    // 80 minutes from now. A stored time that is past or cannot be parsed counts from now.
    if (auto current = ParseTimeText(s.heart_free_until); current && *current > from) from = *current;
    s.heart_free_until = FormatTimeText(from + *length);
  } else {
    return false;
  }
  return true;
}
}  // namespace

PseudoNetworkManager::PseudoNetworkManager() {
  dummyUser = std::make_shared<User>();
  dummyUser->id = 1;
  dummyUser->username = "Guest";
  dummyUser->user_state = std::make_shared<UserState>();
  // Five is the full count that UseHeart and AcquireHeart test for.
  dummyUser->user_state->heart = 5;
  dummyUser->user_state->pearl = 100;
  dummyUser->user_state->shield = 1;
  dummyUser->user_state->booster = 1;
  dummyUser->user_state->done_tutorial = true;
  dummyUser->user_tier = std::make_shared<UserTier>();
}

PseudoNetworkManager::~PseudoNetworkManager() { OnDestroy(); }

void PseudoNetworkManager::OnDestroy() {
  // Clearing the list afterwards lets this run once as a call and again from the destructor
  // without cancelling the same ids twice.
  for (auto id : pending_) engine::rx::FrameScheduler::Instance().Cancel(id);
  pending_.clear();
}

void PseudoNetworkManager::DelayedInvoke(std::function<void()> action) {
  auto& scheduler = engine::rx::FrameScheduler::Instance();
  // The task must know its own id to leave pending_, but the id exists only once After has
  // returned. Both sides therefore share this holder, which is filled after the lambda is made;
  // the task must not run inside After itself.
  auto id = std::make_shared<engine::rx::FrameScheduler::TaskId>(0);
  *id = scheduler.After(kAnswerDelay, [this, id, action = std::move(action)] {
    // Off the list before the action runs, so an OnDestroy called from the action does not cancel
    // the task that is running.
    std::erase(pending_, *id);
    if (action) action();
  });
  pending_.push_back(*id);
}

std::shared_ptr<UserState> PseudoNetworkManager::CopyUserState(const std::shared_ptr<UserState>& us) {
  auto copy = std::make_shared<UserState>();
  if (!us) return copy;
  // Copied by name, so a field added to UserState must be added here too, or answers would carry
  // its default value.
  copy->heart = us->heart;
  copy->gold = us->gold;
  copy->pearl = us->pearl;
  copy->shield = us->shield;
  copy->booster = us->booster;
  copy->today_heart_ad_count = us->today_heart_ad_count;
  copy->heart_filled_at = us->heart_filled_at;
  copy->ad_removed = us->ad_removed;
  copy->heart_free_until = us->heart_free_until;
  copy->done_tutorial = us->done_tutorial;
  return copy;
}

std::shared_ptr<UserState> PseudoNetworkManager::StateCopy() const {
  // Without a model the operation still gets a state to work on, with the default values of
  // UserState, so callers of StateCopy need no null check.
  if (!aPIModel) {
    engine::Log::Warning(ToString() + " :: no aPIModel set; answering from an empty state");
    return CopyUserState(nullptr);
  }
  return CopyUserState(aPIModel->userState->Value());
}

std::shared_ptr<Leaderboard> PseudoNetworkManager::GetDummyLeaderboard() {
  auto board = std::make_shared<Leaderboard>();
  board->top_100.reserve(100);
  for (int i = 0; i < 100; ++i) {
    auto row = std::make_shared<LeaderboardRecord>();
    row->user = std::make_shared<User>();
    row->user->username = "Hi" + std::to_string(i);
    row->rating = 10000 - 10 * i;
    row->rank = i + 1;
    row->tier = 0;
    board->top_100.push_back(std::move(row));
  }
  board->current_user = std::make_shared<LeaderboardRecord>();
  return board;
}

// The price counts only for entries paid in pearls; PurchaseItem does not charge the 1 on the "ad"
// entry.
std::shared_ptr<ShopItemList> PseudoNetworkManager::GetDummyShopItems() {
  // Distinct ids, so that a purchase can say which entry it buys.
  return std::make_shared<ShopItemList>(ShopItemList{
      Item(1, "heart", 5, "x 5", 500, "pearl", "dummy1"),
      Item(2, "heart", 5, "x 5", 1, "ad", "dummy1"),
      Item(3, "heart_free", 0, "1 hr", 500, "pearl", "dummy1"),
      Item(4, "heart_free", 0, "1 Day", 500, "pearl", "dummy2"),
  });
}

void PseudoNetworkManager::LoginByIdToken(const std::string&, const std::string&, Callback<User> callback) {
  // dummyUser is read when the answer is due, not when the login is called, and is passed without
  // copying. Later changes to the account therefore show in the object the caller holds.
  DelayedInvoke([this, callback] {
    if (callback) callback(true, dummyUser);
  });
}

void PseudoNetworkManager::LoginTestUser(std::function<void(std::shared_ptr<User>)> callback) {
  DelayedInvoke([this, callback] {
    if (callback) callback(dummyUser);
  });
}

void PseudoNetworkManager::UseHeart(Callback<UserState> callback) {
  auto copy = StateCopy();
  DelayedInvoke([copy, callback] {
    // A running free period's races cost nothing, as on the server and the device.
    const auto freeUntil = ParseTimeText(copy->heart_free_until);
    if (freeUntil && KoreaTime::Now() < *freeUntil) {
      if (callback) callback(true, copy);
      return;
    }
    bool success = false;
    if (copy->heart > 0) {
      // Only the step from 5 to 4 starts the refill clock. Going from 4 to 3 keeps the time
      // already running, so using more hearts does not push the next one back.
      if (copy->heart == 5) copy->heart_filled_at = FormatTimeText(KoreaTime::Now() + ServerConstants::heartRefillTime);
      copy->heart -= 1;
      success = true;
    }
    if (callback) callback(success, copy);
  });
}

void PseudoNetworkManager::AcquireHeart(Callback<UserState> callback) {
  auto copy = StateCopy();
  DelayedInvoke([copy, callback] {
    // A purchase can lift the count past five, say from 5 to 10; such a count passes this test and
    // becomes 11.
    if (copy->heart == 5) {
      if (callback) callback(false, copy);
      return;
    }
    copy->heart_filled_at = FormatTimeText(KoreaTime::Now() + ServerConstants::heartRefillTime);
    copy->heart += 1;
    if (callback) callback(true, copy);
  });
}

void PseudoNetworkManager::HeartFreeExpired(Callback<UserState> callback) {
  auto copy = StateCopy();
  DelayedInvoke([copy, callback] {
    // The stored end is not compared with the clock: the call itself ends the period, and hearts
    // are set to five whatever they were.
    copy->heart_free_until = "";
    copy->heart = 5;
    if (callback) callback(true, copy);
  });
}

void PseudoNetworkManager::ChangeName(const std::string& username, Callback<ChangeUsername> callback) {
  // The name is captured by value because the caller's string may be gone when the answer runs.
  // dummyUser keeps its own username.
  DelayedInvoke([username, callback] {
    auto answer = std::make_shared<ChangeUsername>();
    answer->changed = true;
    answer->username = username;
    if (callback) callback(true, answer);
  });
}

void PseudoNetworkManager::UpdateTier(std::shared_ptr<UserTier> targetTier, int, bool, Callback<UserTier> callback) {
  // Hands back the very object it was given; ranking and the watched ad have no influence.
  DelayedInvoke([targetTier, callback] {
    if (callback) callback(true, targetTier);
  });
}

void PseudoNetworkManager::GetUserInfo(Callback<User> callback) {
  // The account is a scene setting and may have been set without a state, or to null, so both are
  // filled in before use.
  if (!dummyUser) dummyUser = std::make_shared<User>();
  if (!dummyUser->user_state) dummyUser->user_state = std::make_shared<UserState>();
  const DateTime now = KoreaTime::Now();
  // Set anew on each call, so the account shows its next heart one full refill time ahead and a
  // free period that has already ended.
  dummyUser->user_state->heart_filled_at = FormatTimeText(now + ServerConstants::heartRefillTime);
  dummyUser->user_state->heart_free_until = FormatTimeText(now - ServerConstants::heartRefillTime);
  DelayedInvoke([this, callback] {
    if (callback) callback(true, dummyUser);
  });
}

void PseudoNetworkManager::GetLeaderboard(Callback<Leaderboard> callback) {
  DelayedInvoke([callback] {
    if (callback) callback(true, GetDummyLeaderboard());
  });
}

void PseudoNetworkManager::ClaimTierReward(const std::string& tier, Callback<UserState> callback) {
  auto copy = StateCopy();
  // Upper-casing first makes the tier's name match in any letter case.
  const auto parsed = TryParseTier(Upper(tier));
  if (!parsed) {
    engine::Log::Info("ClaimTierReward :: \"" + tier + "\" is no tier; refused");
    if (callback) callback(false, copy);
    return;
  }
  const auto value = static_cast<std::int32_t>(*parsed);
  if (value >= static_cast<std::int32_t>(Tier::PRO)) {
    // Relies on the numeric order of Tier: PRO up to GRAND_MASTER earn 15 free minutes and
    // anything higher 30, counted from now. Tiers below PRO instead have their hearts filled to
    // five, and a count of five or more is left alone.
    const auto length = value <= static_cast<std::int32_t>(Tier::GRAND_MASTER) ? minutes(15) : minutes(30);
    copy->heart_free_until = FormatTimeText(KoreaTime::Now() + length);
  } else if (copy->heart <= 4) {
    copy->heart = 5;
  }
  if (callback) callback(true, copy);
}

void PseudoNetworkManager::RefillHeartByAd(Callback<UserState> callback) {
  auto copy = StateCopy();
  // Each call starts from a fresh copy, so the daily limit works only if the caller puts the
  // answered count back into the model.
  if (copy->today_heart_ad_count < ServerConstants::heartAdRefillsPerDay) {
    copy->heart = 5;
    copy->today_heart_ad_count += 1;
    if (callback) callback(true, copy);
    return;
  }
  if (callback) callback(false, copy);
}

void PseudoNetworkManager::GetShopItems(Callback<ShopItemList> callback) {
  if (callback) callback(true, GetDummyShopItems());
}

void PseudoNetworkManager::PurchaseItem(int itemID, Callback<UserState> callback) {
  auto copy = StateCopy();
  DelayedInvoke([copy, itemID, callback] {
    // Captures by reference, which holds because it is used only while this task runs. It hands
    // out `copy` on refusal too, so `copy` must stay unchanged until the purchase has succeeded.
    const auto answer = [&](bool success) {
      if (callback) callback(success, copy);
    };
    // Handled before the lookup, since this id is not in the catalogue. The answer shows only the
    // pearls taken; which character was won is not part of it.
    if (itemID == randomCharacterItemId) {
      if (copy->pearl < randomCharacterPrice) {
        engine::Log::Info("PurchaseItem :: not enough pearls for the random character");
        return answer(false);
      }
      copy->pearl -= randomCharacterPrice;
      return answer(true);
    }
    const auto items = GetDummyShopItems();
    const auto it = std::find_if(items->begin(), items->end(), [itemID](const auto& i) { return i->id == itemID; });
    if (it == items->end()) {
      engine::Log::Info("PurchaseItem :: no item " + std::to_string(itemID) + " in the catalogue");
      return answer(false);
    }
    const ShopItem& item = **it;
    // The price comes off before Apply is known to succeed, so both work on a second copy that a
    // refusal simply drops. Item 1 bought with 600 pearls leaves 100 and adds 5 hearts, and only
    // then is the result written back to `copy`.
    auto after = CopyUserState(copy);
    // Three cases: pearls are checked and taken, "ad" falls through without a charge, and any
    // other means of payment is refused.
    if (item.paid_by == "pearl") {
      if (after->pearl < item.price) {
        engine::Log::Info("PurchaseItem :: not enough pearls for item " + std::to_string(itemID));
        return answer(false);
      }
      after->pearl -= item.price;
    } else if (item.paid_by != "ad") {
      engine::Log::Info("PurchaseItem :: item " + std::to_string(itemID) + " cannot be paid by \"" + item.paid_by +
                        "\"");
      return answer(false);
    }
    if (!Apply(item, *after)) {
      engine::Log::Info("PurchaseItem :: item " + std::to_string(itemID) + " gives nothing this server knows");
      return answer(false);
    }
    *copy = *after;
    answer(true);
  });
}

// The ranking counts from zero, so 0 is logged as place 1. There is no callback, so the caller
// hears nothing back.
void PseudoNetworkManager::UploadRaceRecord(const std::string&, int ranking) {
  // Nothing replays here: the pseudo server believes every place.
  engine::Log::Info("Race record kept on the device only (place " + std::to_string(ranking + 1) + ")");
}

void PseudoNetworkManager::UseItem(bool shield, bool booster, Callback<Unit> callback) {
  auto copy = StateCopy();
  DelayedInvoke([copy, shield, booster, callback] {
    bool result = false;
    // Both items are checked before either is taken, so a refusal spends nothing: with one booster
    // and no shield, asking for both leaves the booster in place.
    if (!((booster && copy->booster <= 0) || (shield && copy->shield <= 0))) {
      if (booster) copy->booster -= 1;
      if (shield) copy->shield -= 1;
      result = true;
    }
    // The answer carries only whether the items were held; the reduced counts stay in the local
    // copy.
    if (callback) callback(result, Nothing<Unit>());
  });
}

void PseudoNetworkManager::ClaimTutorialReward(Callback<Unit> callback) {
  if (!dummyUser) dummyUser = std::make_shared<User>();
  if (!dummyUser->user_state) dummyUser->user_state = std::make_shared<UserState>();
  // Set at once, not after the delay, so a login answer already waiting carries it too, as it
  // hands out the same account object.
  dummyUser->user_state->done_tutorial = true;
  DelayedInvoke([callback] {
    if (callback) callback(true, Nothing<Unit>());
  });
}

}  // namespace YorlaAPI
