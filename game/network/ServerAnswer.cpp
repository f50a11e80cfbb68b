#include "game/network/ServerAnswer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "engine/log/Log.h"
#include "game/network/OutsideText.h"

namespace YorlaAPI {
namespace {
using nlohmann::json;

// An account nests three deep and a leaderboard five; a deeper text is none of ours, and would only cost time.
constexpr std::size_t kMaxDepth = 16;

json ParseBounded(std::string_view body) {
  return JsonNestingDepth(body) <= kMaxDepth ? json::parse(body.begin(), body.end(), nullptr, false) : json();
}

// What an account counts: none of it can be below zero, whatever a server says.
bool IsCount(std::string_view key) {
  static constexpr std::array<std::string_view, 6> counts = {"heart",  "gold",    "pearl",
                                                             "shield", "booster", "today_heart_ad_count"};
  return std::find(counts.begin(), counts.end(), key) != counts.end();
}
bool IsNegativeCount(std::string_view key, const json& value) { return IsCount(key) && value.is_number() && value < 0; }

// The record's reader is the judge of what it takes: a value that comes back out of the read record as it went in was
// taken (a null text reads as empty, the server's "no time").
bool Taken(const json& value, const json& read) { return read == value || (value.is_null() && read.is_string()); }

// Every field `answer` carries reads back whole from `read`, nested records in turn (a list's rows are its reader's
// to judge), with no negative count in an account's state.
bool ReadsWhole(const json& answer, const json& read, bool isState) {
  for (const auto& [key, value] : answer.items()) {
    const auto taken = read.find(key);
    if (taken == read.end()) continue;  // not a field of the record
    if (value.is_object() && taken->is_object()) {
      if (!ReadsWhole(value, *taken, key == "user_state")) return false;
      continue;
    }
    if (value.is_array() && taken->is_array()) continue;
    if (!Taken(value, *taken) || (isState && IsNegativeCount(key, value))) return false;
  }
  return true;
}

bool HasIntegerId(const json& answer) {
  const auto id = answer.find("id");
  if (id == answer.end()) return false;
  if (id->is_number_unsigned()) return id->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max();
  return id->is_number_integer();
}

template <class T>
bool HasKeyField(const json& answer) {
  if constexpr (std::is_same_v<T, UserState>)
    return answer.contains("heart");
  else if constexpr (std::is_same_v<T, UserTier>)
    return answer.contains("tier");
  else if constexpr (std::is_same_v<T, User>)
    return HasIntegerId(answer);
  else
    return true;
}

template <class T>
constexpr const char* kAnswerName = "";
template <>
constexpr const char* kAnswerName<UserState> = "UserState";
template <>
constexpr const char* kAnswerName<UserTier> = "UserTier";
template <>
constexpr const char* kAnswerName<User> = "User";
template <>
constexpr const char* kAnswerName<Leaderboard> = "Leaderboard";
template <>
constexpr const char* kAnswerName<ChangeUsername> = "ChangeUsername";

// Like ReadsWhole, but a field the reader did not take is replaced in `answer` by the device's own (or dropped, for
// the default).
void KeepRejected(json& answer, const json& read, const json* device, const std::string& where) {
  for (auto it = answer.begin(); it != answer.end();) {
    const std::string& key = it.key();
    json& value = it.value();
    const auto taken = read.find(key);
    const auto mine = device ? device->find(key) : json::const_iterator();
    const bool deviceHas = device && mine != device->end();
    // A nested record the reader took: judge its fields in turn.
    if (taken != read.end() && value.is_object() && taken->is_object()) {
      KeepRejected(value, *taken, deviceHas && mine->is_object() ? &*mine : nullptr, where + key + ".");
      ++it;
      continue;
    }
    const bool accepted =
        taken != read.end() && Taken(value, *taken) && !(where == "user_state." && IsNegativeCount(key, value));
    // Not a field at all, or a nested record the reader left out with nothing better to put there.
    const bool unknown = taken == read.end() && !deviceHas;
    if (accepted || unknown) {
      ++it;
      continue;
    }
    if (deviceHas) {
      engine::Log::Warning("Account answer: \"" + where + key + "\" cannot be taken; the device's value stays");
      value = *mine;
      ++it;
    } else {
      it = answer.erase(it);
    }
  }
}

}  // namespace

template <class T>
std::shared_ptr<T> ReadAnswer(std::string_view body) {
  if constexpr (std::is_same_v<T, Unit>) {
    if (ParseBounded(body).is_object()) return std::make_shared<Unit>();
    engine::Log::Warning("Answer: not a JSON object");
    return nullptr;
  } else if constexpr (std::is_same_v<T, ShopItemList>) {
    return ParseRecord<ShopItemList>(body);
  } else {
    const json answer = ParseBounded(body);
    if (!answer.is_object()) {
      engine::Log::Warning(std::string(kAnswerName<T>) + " answer: not a JSON object");
      return nullptr;
    }
    auto record = std::make_shared<T>();
    from_json(answer, *record);
    if (!HasKeyField<T>(answer) || !ReadsWhole(answer, json(*record), std::is_same_v<T, UserState>)) {
      engine::Log::Warning(std::string(kAnswerName<T>) +
                           " answer: not the record (a key field missing, a value of the "
                           "wrong kind or a negative count)");
      return nullptr;
    }
    return record;
  }
}

template std::shared_ptr<Unit> ReadAnswer<Unit>(std::string_view);
template std::shared_ptr<UserState> ReadAnswer<UserState>(std::string_view);
template std::shared_ptr<UserTier> ReadAnswer<UserTier>(std::string_view);
template std::shared_ptr<User> ReadAnswer<User>(std::string_view);
template std::shared_ptr<Leaderboard> ReadAnswer<Leaderboard>(std::string_view);
template std::shared_ptr<ChangeUsername> ReadAnswer<ChangeUsername>(std::string_view);
template std::shared_ptr<ShopItemList> ReadAnswer<ShopItemList>(std::string_view);

bool ReadsAsAnswerTo(std::string_view url, std::string_view body) {
  const std::string_view path = url.substr(0, url.find('?'));
  if (path == "v1/use-heart" || path == "v1/acquire-heart") return ReadAnswer<UserState>(body) != nullptr;
  if (path == "v1/tier-update") return ReadAnswer<UserTier>(body) != nullptr;
  return ReadAnswer<Unit>(body) != nullptr;
}

std::shared_ptr<User> ReadAccountAnswer(std::string_view body, const User* current) {
  json answer = ParseBounded(body);
  if (!answer.is_object() || !HasIntegerId(answer)) {
    engine::Log::Warning("Account answer: no account (not a JSON object with an integer \"id\")");
    return nullptr;
  }
  auto read = std::make_shared<User>();
  from_json(answer, *read);
  const json device = current ? json(*current) : json();
  KeepRejected(answer, json(*read), current ? &device : nullptr, "");
  auto user = std::make_shared<User>();
  from_json(answer, *user);
  return user;
}

}  // namespace YorlaAPI
