/*
 * Translates the server's records to and from JSON text. ParseRecord parses a text, checks its
 * outermost shape and hands it to the from_json of the record, which pulls out each field through
 * a FieldReader; nested records and lists recurse into their own from_json. ToJson goes the other
 * way through the to_json functions. Bad data does not stop a read: a wrong field is logged and
 * left alone, a wrong list row is skipped, and a wrong outermost value gives null.
 */
#include "game/server/Records.h"

#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/log/Log.h"

namespace YorlaAPI {
using nlohmann::json;

namespace {

// A number is shown with its value, any other kind by its type name alone, so the contents of
// texts do not reach the log through here.
std::string Describe(const json& v) {
  if (v.is_number()) return "number " + v.dump();
  return v.type_name();
}

// Reads the fields of one record from a JSON object, leaving a field untouched (its default) when the key is
// missing, and warning once per key whose value cannot be taken.
class FieldReader {
 public:
  FieldReader(const json& j, std::string_view record) : j_(j), record_(record) {}

  /// False (with a Warning) when the value is not an object; nothing can be read then.
  bool IsObject() const {
    // Call it before the field methods: on a value that is not an object, find() reports each key
    // as missing, and the record would stay at its defaults without a message.
    if (j_.is_object()) return true;
    engine::Log::Warning(std::string(record_) + ": expected an object, got " + Describe(j_) + "; keeping defaults");
    return false;
  }

  template <class Int>
  void Integer(const char* key, Int& out) {
    // The warning below names just these two widths, and ToInteger's limit for floating-point
    // values relies on a signed type.
    static_assert(std::is_same_v<Int, std::int32_t> || std::is_same_v<Int, std::int64_t>);
    const json* v = Find(key);
    if (!v) return;
    if (auto n = ToInteger<Int>(*v)) {
      out = *n;
      return;
    }
    // The last argument is only wording for the log; `out` is not written here and keeps what it
    // held.
    Warn(key, std::is_same_v<Int, std::int32_t> ? "a 32-bit integer" : "a 64-bit integer", *v, "0");
  }

  void Bool(const char* key, bool& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_boolean()) {
      out = v->get<bool>();
      return;
    }
    Warn(key, "a boolean", *v, "false");
  }

  /// `nullMeansNone`: the server writes null for a time that does not exist; that is the empty default, silently.
  void Text(const char* key, std::string& out, bool nullMeansNone = false) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
      out = v->get<std::string>();
      return;
    }
    if (nullMeansNone && v->is_null()) return;
    Warn(key, "a text", *v, "\"\"");
  }

  // Reads into a new record and hands it over at the end, so `out` stays as it was when the key is
  // missing or the value is no object. The overload of from_json follows from R, which makes
  // nesting work to any depth: a Leaderboard reads its current user, and that User reads its state
  // and tier.
  template <class R>
  void Record(const char* key, std::shared_ptr<R>& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_object()) {
      Warn(key, "an object", *v, "none");
      return;
    }
    auto r = std::make_shared<R>();
    from_json(*v, *r);
    out = std::move(r);
  }

  template <class R>
  void List(const char* key, std::vector<std::shared_ptr<R>>& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_array()) {
      Warn(key, "a list", *v, "an empty list");
      return;
    }
    // Rows are gathered aside and replace `out` as a whole, so a second read does not append to
    // the first.
    std::vector<std::shared_ptr<R>> rows;
    rows.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      const json& row = (*v)[i];
      if (!row.is_object()) {
        engine::Log::Warning(std::string(record_) + ": \"" + key + "\" row " + std::to_string(i) +
                             " is not an object (" + Describe(row) + "); skipped");
        // Skipping closes the gap: a list of object, 7, object yields two rows. The index in the
        // warning is the position in the JSON list, not in the result.
        continue;
      }
      auto r = std::make_shared<R>();
      from_json(row, *r);
      rows.push_back(std::move(r));
    }
    out = std::move(rows);
  }

 private:
  // Null means the key is absent. A key whose value is JSON null is found and returned, so it
  // draws a warning unless the caller accepts null.
  const json* Find(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }

  void Warn(const char* key, const char* expected, const json& v, const char* kept) const {
    engine::Log::Warning(std::string(record_) + ": \"" + key + "\" is not " + expected + " (" + Describe(v) +
                         "); keeping " + kept);
  }

  template <class Int>
  static std::optional<Int> ToInteger(const json& v) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    // Must come before the signed case, because is_number_integer() is also true for unsigned
    // values; read as signed, a number above the 64-bit maximum would turn negative and could pass
    // as valid.
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(hi)) return static_cast<Int>(u);
      return std::nullopt;
    }
    if (v.is_number_integer()) {
      auto s = v.get<std::int64_t>();
      // Compared in 64 bits before narrowing, so a 32-bit field refuses 3000000000 or -3000000000
      // instead of wrapping.
      if (s >= lo && s <= hi) return static_cast<Int>(s);
      return std::nullopt;
    }
    if (v.is_number_float()) {
      // A whole number written with a fraction part (5.0) is still that number; anything else is not an integer.
      double d = v.get<double>();
      // The upper limit is written as -lo because the largest 64-bit integer has no exact double:
      // it rounds up to 2^63, and comparing with <= would let 2^63 through to a cast that cannot
      // hold it. -lo is exactly 2^63, or 2^31 for 32 bits, so a strict < is right for both. 5.5
      // fails the trunc test, and infinities and NaN fail isfinite.
      if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(lo) && d < -static_cast<double>(lo))
        return static_cast<Int>(d);
      return std::nullopt;
    }
    return std::nullopt;
  }

  // Neither the JSON value nor the name is copied, so both must outlive the reader; the from_json
  // functions use it as a local with a literal name.
  const json& j_;
  std::string_view record_;
};

template <class R>
json RecordList(const std::vector<std::shared_ptr<R>>& rows) {
  // Starts as an array so that an empty list is written as [] and not as null, which List would
  // refuse.
  json a = json::array();
  // Null entries are left out, so the JSON may have fewer rows than the vector.
  for (const auto& r : rows)
    if (r) a.push_back(json(*r));
  return a;
}

template <class T>
struct IsRecordList : std::false_type {};
// Matches a vector of shared_ptr and exposes the row type; ParseRecord and ToJson choose their
// list branch by it.
template <class R>
struct IsRecordList<std::vector<std::shared_ptr<R>>> : std::true_type {
  using Row = R;
};

// Has no general body, so a record type without a line below fails to build once ParseRecord needs
// its name.
template <class T>
constexpr std::string_view NameOf();
#define YORLA_RECORD_NAME(T) \
  template <>                \
  constexpr std::string_view NameOf<T>() { return #T; }
YORLA_RECORD_NAME(User)
YORLA_RECORD_NAME(UserState)
YORLA_RECORD_NAME(UserTier)
YORLA_RECORD_NAME(LeaderboardRecord)
YORLA_RECORD_NAME(Leaderboard)
YORLA_RECORD_NAME(ShopItem)
YORLA_RECORD_NAME(ItemGroup)
YORLA_RECORD_NAME(ChangeUsername)
YORLA_RECORD_NAME(MessageResponse)
YORLA_RECORD_NAME(CurrentTime)
YORLA_RECORD_NAME(UserEvent)
#undef YORLA_RECORD_NAME

}  // namespace

std::string User::ToString() const {
  // A user without a state prints heart 0, the same as one who has run out.
  return "User ID :: " + std::to_string(id) + ", User name :: " + username +
         ", Heart :: " + std::to_string(user_state ? user_state->heart : 0);
}

// The keys must match those in from_json below, since neither side checks the other: a misspelt
// key is taken as missing and leaves its default without a warning. An empty time is written as
// "", not as null.
void to_json(json& j, const UserState& r) {
  j = json{{"heart", r.heart},
           {"gold", r.gold},
           {"pearl", r.pearl},
           {"shield", r.shield},
           {"booster", r.booster},
           {"today_heart_ad_count", r.today_heart_ad_count},
           {"heart_filled_at", r.heart_filled_at},
           {"ad_removed", r.ad_removed},
           {"heart_free_until", r.heart_free_until},
           {"done_tutorial", r.done_tutorial}};
}
void from_json(const json& j, UserState& r) {
  FieldReader f(j, "UserState");
  if (!f.IsObject()) return;
  f.Integer("heart", r.heart);
  f.Integer("gold", r.gold);
  f.Integer("pearl", r.pearl);
  f.Integer("shield", r.shield);
  f.Integer("booster", r.booster);
  f.Integer("today_heart_ad_count", r.today_heart_ad_count);
  // Null is accepted for the two times alone; in the other fields of this record it is warned
  // about.
  f.Text("heart_filled_at", r.heart_filled_at, true);
  f.Bool("ad_removed", r.ad_removed);
  f.Text("heart_free_until", r.heart_free_until, true);
  f.Bool("done_tutorial", r.done_tutorial);
}

void to_json(json& j, const UserTier& r) { j = json{{"tier", r.tier}, {"rating", r.rating}}; }
// Takes the pair as it stands, without a range check; making sense of odd pairs is left to
// TierData.
void from_json(const json& j, UserTier& r) {
  FieldReader f(j, "UserTier");
  if (!f.IsObject()) return;
  f.Integer("tier", r.tier);
  f.Integer("rating", r.rating);
}

void to_json(json& j, const User& r) {
  j = json{{"id", r.id}, {"username", r.username}, {"email", r.email}};
  // A missing part is left out instead of written as null: FieldReader::Record takes an absent key
  // silently but warns about null.
  if (r.user_state) j["user_state"] = *r.user_state;
  if (r.user_tier) j["user_tier"] = *r.user_tier;
}
void from_json(const json& j, User& r) {
  FieldReader f(j, "User");
  if (!f.IsObject()) return;
  f.Integer("id", r.id);
  f.Text("username", r.username);
  f.Text("email", r.email);
  f.Record("user_state", r.user_state);
  f.Record("user_tier", r.user_tier);
}

void to_json(json& j, const LeaderboardRecord& r) {
  // Begins with an empty object because the user is optional and the other keys are added one by
  // one.
  j = json::object();
  if (r.user) j["user"] = *r.user;
  j["tier"] = r.tier;
  j["rating"] = r.rating;
  j["rank"] = r.rank;
}
void from_json(const json& j, LeaderboardRecord& r) {
  FieldReader f(j, "LeaderboardRecord");
  if (!f.IsObject()) return;
  f.Record("user", r.user);
  f.Integer("tier", r.tier);
  f.Integer("rating", r.rating);
  f.Integer("rank", r.rank);
}

void to_json(json& j, const Leaderboard& r) {
  // The list is written even when empty, while the current user appears only when there is one.
  j = json{{"top_100", RecordList(r.top_100)}};
  if (r.current_user) j["current_user"] = *r.current_user;
}
void from_json(const json& j, Leaderboard& r) {
  FieldReader f(j, "Leaderboard");
  if (!f.IsObject()) return;
  f.List("top_100", r.top_100);
  f.Record("current_user", r.current_user);
}

void to_json(json& j, const ShopItem& r) {
  j = json{{"id", r.id},
           {"group_name", r.group_name},
           {"item_type", r.item_type},
           {"detail", r.detail},
           {"quantity", r.quantity},
           {"paid_by", r.paid_by},
           {"price", r.price},
           {"priceString", r.priceString}};
}
void from_json(const json& j, ShopItem& r) {
  FieldReader f(j, "ShopItem");
  if (!f.IsObject()) return;
  f.Integer("id", r.id);
  f.Text("group_name", r.group_name);
  f.Text("item_type", r.item_type);
  f.Text("detail", r.detail);
  f.Integer("quantity", r.quantity);
  f.Text("paid_by", r.paid_by);
  f.Integer("price", r.price);
  f.Text("priceString", r.priceString);
}

// Null items are dropped on writing and rows that are not objects on reading, so a group's item
// count can shrink on either way.
void to_json(json& j, const ItemGroup& r) {
  j = json{{"group_name", r.group_name}, {"item_list", RecordList(r.item_list)}};
}
void from_json(const json& j, ItemGroup& r) {
  FieldReader f(j, "ItemGroup");
  if (!f.IsObject()) return;
  f.Text("group_name", r.group_name);
  f.List("item_list", r.item_list);
}

void to_json(json& j, const ChangeUsername& r) { j = json{{"username", r.username}, {"changed", r.changed}}; }
void from_json(const json& j, ChangeUsername& r) {
  FieldReader f(j, "ChangeUsername");
  if (!f.IsObject()) return;
  f.Text("username", r.username);
  f.Bool("changed", r.changed);
}

void to_json(json& j, const MessageResponse& r) { j = json{{"message", r.message}}; }
void from_json(const json& j, MessageResponse& r) {
  FieldReader f(j, "MessageResponse");
  if (!f.IsObject()) return;
  f.Text("message", r.message);
}

void to_json(json& j, const CurrentTime& r) { j = json{{"now", r.now}}; }
void from_json(const json& j, CurrentTime& r) {
  FieldReader f(j, "CurrentTime");
  if (!f.IsObject()) return;
  // Read without nullMeansNone, so a null time is warned about here, unlike the times in
  // UserState.
  f.Text("now", r.now);
}

void to_json(json& j, const UserEvent& r) { j = json{{"id", r.id}, {"type", r.type}, {"payload", r.payload}}; }
// The id is a text here, not an integer as in User and ShopItem. The payload is also taken as
// plain text and is not parsed; a payload sent as a JSON object is refused with a warning and the
// field keeps its value.
void from_json(const json& j, UserEvent& r) {
  FieldReader f(j, "UserEvent");
  if (!f.IsObject()) return;
  f.Text("id", r.id);
  f.Text("type", r.type);
  f.Text("payload", r.payload);
}

// Null means that the text as a whole was unusable: not JSON, or of the wrong outermost kind.
// Faulty fields inside still give a record, with those fields at their defaults, so a non-null
// result does not prove that every key was present.
template <class T>
std::shared_ptr<T> ParseRecord(std::string_view text) {
  // No exceptions: a malformed text comes back as a discarded value.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  // Decided at compile time, as Row exists for list types only and the branch not taken is never
  // instantiated.
  if constexpr (IsRecordList<T>::value) {
    using Row = typename IsRecordList<T>::Row;
    const std::string what = std::string(NameOf<Row>()) + " list";
    if (j.is_discarded()) {
      engine::Log::Warning(what + ": text is not valid JSON");
      return nullptr;
    }
    if (!j.is_array()) {
      engine::Log::Warning(what + ": expected a list, got " + Describe(j));
      return nullptr;
    }
    // An empty JSON list gives an empty vector, not null, so a caller can tell "no rows" from "not
    // readable".
    auto rows = std::make_shared<T>();
    rows->reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_object()) {
        engine::Log::Warning(what + ": row " + std::to_string(i) + " is not an object (" + Describe(j[i]) +
                             "); skipped");
        continue;
      }
      auto r = std::make_shared<Row>();
      from_json(j[i], *r);
      rows->push_back(std::move(r));
    }
    return rows;
  } else {
    const std::string what(NameOf<T>());
    if (j.is_discarded()) {
      engine::Log::Warning(what + ": text is not valid JSON");
      return nullptr;
    }
    // Checked here although from_json checks it too: that check would leave a record full of
    // defaults, whereas this one returns null.
    if (!j.is_object()) {
      engine::Log::Warning(what + ": expected an object, got " + Describe(j));
      return nullptr;
    }
    auto r = std::make_shared<T>();
    from_json(j, *r);
    return r;
  }
}

template <class T>
std::string ToJson(const T& record) {
  json j;
  if constexpr (IsRecordList<T>::value)
    j = RecordList(record);
  else
    j = record;
  // Writes compact text on one line. With the replace handler, invalid UTF-8 in a name becomes the
  // replacement character; the default handler would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The template bodies live in this file, so each type that other files use must be instantiated
// here, both as a single record and as a list. A new record type needs a line here, one in the
// name list above, and its own to_json and from_json.
#define YORLA_RECORD_IO(T)                                                   \
  template std::shared_ptr<T> ParseRecord<T>(std::string_view);              \
  template std::string ToJson<T>(const T&);                                  \
  template std::shared_ptr<std::vector<std::shared_ptr<T>>>                  \
  ParseRecord<std::vector<std::shared_ptr<T>>>(std::string_view);            \
  template std::string ToJson<std::vector<std::shared_ptr<T>>>(const std::vector<std::shared_ptr<T>>&);
YORLA_RECORD_IO(User)
YORLA_RECORD_IO(UserState)
YORLA_RECORD_IO(UserTier)
YORLA_RECORD_IO(LeaderboardRecord)
YORLA_RECORD_IO(Leaderboard)
YORLA_RECORD_IO(ShopItem)
YORLA_RECORD_IO(ItemGroup)
YORLA_RECORD_IO(ChangeUsername)
YORLA_RECORD_IO(MessageResponse)
YORLA_RECORD_IO(CurrentTime)
YORLA_RECORD_IO(UserEvent)
#undef YORLA_RECORD_IO

}  // namespace YorlaAPI
