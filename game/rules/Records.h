#pragma once
// The records that the game server and the client exchange, also stored on the device by the request proxy.
// Field names are the JSON keys. Records nest through shared pointers because the user model tells records apart
// by identity; whoever changes a record after handing it over hands it over again.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace YorlaAPI {

/// Resources of an account. Time fields are time texts (see TimeText.h), UTC+9 wall clock.
struct UserState {
  std::int32_t heart = 0;
  std::int32_t gold = 0;
  std::int32_t pearl = 0;
  std::int32_t shield = 0;
  std::int32_t booster = 0;
  std::int32_t today_heart_ad_count = 0;
  std::string heart_filled_at;
  bool ad_removed = false;
  /// Empty when no free period is in force.
  std::string heart_free_until;
  bool done_tutorial = false;
};

/// The raw standing: `tier` is the step 0..45 (45 = the ranked ladder), `rating` the points on step 45, else 0.
/// Read it through TierData, never directly.
struct UserTier {
  std::int32_t tier = 0;
  std::int32_t rating = 0;
};

/// The account.
struct User {
  std::int64_t id = 0;
  std::string username;
  std::string email;
  std::shared_ptr<UserState> user_state;
  std::shared_ptr<UserTier> user_tier;

  /// "User ID :: <id>, User name :: <name>, Heart :: <heart>" for log lines; heart 0 when there is no state.
  std::string ToString() const;
};

/// One row of the leaderboard; `rank` 1 is the best player.
struct LeaderboardRecord {
  std::shared_ptr<User> user;
  std::int32_t tier = 0;
  std::int32_t rating = 0;
  std::int32_t rank = 0;
};

struct Leaderboard {
  /// Best first, at most 100 rows; never holds null rows after parsing.
  std::vector<std::shared_ptr<LeaderboardRecord>> top_100;
  /// The signed-in user's own row, whatever its rank.
  std::shared_ptr<LeaderboardRecord> current_user;
};

/// One entry of the shop catalogue.
struct ShopItem {
  std::int32_t id = 0;
  std::string group_name;
  /// "heart", "heart_free", "shield" or "booster".
  std::string item_type;
  /// Label of the amount or duration, "x 5" or "1 hr".
  std::string detail;
  std::int32_t quantity = 0;
  /// "pearl" or "ad".
  std::string paid_by;
  std::int32_t price = 0;
  /// Not sent by the server: the shop fills it with the price as display text.
  std::string priceString;
};

/// Built by the client from the catalogue; never sent by the server.
struct ItemGroup {
  std::string group_name;
  std::vector<std::shared_ptr<ShopItem>> item_list;
};

struct ChangeUsername {
  /// The name now in force.
  std::string username;
  /// Whether the change was applied.
  bool changed = false;
};

struct MessageResponse {
  std::string message;
};

struct CurrentTime {
  std::string now;
};

struct UserEvent {
  std::string id;
  std::string type;
  std::string payload;
};

/// The shop catalogue as the server sends it: a JSON array of entries.
using ShopItemList = std::vector<std::shared_ptr<ShopItem>>;

// JSON conversion, both ways from each record's one field list in Records.cpp. Reading never throws: a missing key
// keeps the field's default silently; a value of the wrong type or out of range keeps the default and logs one
// Warning naming the record and key. A null nested record is left out when written.
#define YORLA_RECORD_JSON(R)                   \
  void to_json(nlohmann::json& j, const R& r); \
  void from_json(const nlohmann::json& j, R& r);
YORLA_RECORD_JSON(UserState)
YORLA_RECORD_JSON(UserTier)
YORLA_RECORD_JSON(User)
YORLA_RECORD_JSON(LeaderboardRecord)
YORLA_RECORD_JSON(Leaderboard)
YORLA_RECORD_JSON(ShopItem)
YORLA_RECORD_JSON(ItemGroup)
YORLA_RECORD_JSON(ChangeUsername)
YORLA_RECORD_JSON(MessageResponse)
YORLA_RECORD_JSON(CurrentTime)
YORLA_RECORD_JSON(UserEvent)
#undef YORLA_RECORD_JSON

/// Reads a record from outside text (a server answer, a stored preference). T is one of the records above, or
/// std::vector<std::shared_ptr<R>> of one of them (ShopItemList) for a JSON array. Returns null, with a Warning,
/// when the text is not JSON or not an object (an array for a list); non-object rows of a list are skipped with a
/// Warning. Never throws.
template <class T>
std::shared_ptr<T> ParseRecord(std::string_view text);

/// Writes a record (or a list of records) as compact JSON. Texts that are not valid UTF-8 are written with
/// replacement characters rather than failing.
template <class T>
std::string ToJson(const T& record);

}  // namespace YorlaAPI
