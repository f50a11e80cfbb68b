#include "game/rules/Records.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

#include "engine/log/Log.h"
#include "engine/meta/FieldList.h"

namespace YorlaAPI {
using nlohmann::json;

namespace {

std::string Describe(const json& v) {
  if (v.is_number()) return "number " + v.dump();
  return v.type_name();
}

template <class R>
json RecordList(const std::vector<std::shared_ptr<R>>& rows);

// The record's name in log lines: set by YORLA_RECORD.
template <class R>
constexpr std::string_view kRecordName = "";

// A text that arrives as null reads as the empty text, silently, in records whose texts are all times that may not
// exist (the server writes null for those).
template <class R>
constexpr bool kNullTextIsEmpty = false;
template <>
constexpr bool kNullTextIsEmpty<UserState> = true;

// Reads the listed fields of one record from a JSON object. A missing key leaves its field untouched; so does a value
// that cannot be taken, with one Warning naming the record and the key.
class FieldReader {
 public:
  FieldReader(const json& j, std::string_view record, bool nullTextIsEmpty)
      : j_(j), record_(record), nullTextIsEmpty_(nullTextIsEmpty) {}

  /// False (with a Warning) when the value is not an object; nothing can be read then.
  bool IsObject() const {
    if (j_.is_object()) return true;
    engine::Log::Warning(std::string(record_) + ": expected an object, got " + Describe(j_) + "; keeping defaults");
    return false;
  }

  template <class Int>
  requires std::is_same_v<Int, std::int32_t> || std::is_same_v<Int, std::int64_t>
  void operator()(std::string_view key, Int& out) {
    const json* v = Find(key);
    if (!v) return;
    if (auto n = ToInteger<Int>(*v)) {
      out = *n;
      return;
    }
    Warn(key, std::is_same_v<Int, std::int32_t> ? "a 32-bit integer" : "a 64-bit integer", *v, std::to_string(out));
  }

  void operator()(std::string_view key, bool& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_boolean()) {
      out = v->get<bool>();
      return;
    }
    Warn(key, "a boolean", *v, out ? "true" : "false");
  }

  void operator()(std::string_view key, std::string& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
      out = v->get<std::string>();
      return;
    }
    if (nullTextIsEmpty_ && v->is_null()) return;
    Warn(key, "a text", *v, "\"" + out + "\"");
  }

  template <class R>
  void operator()(std::string_view key, std::shared_ptr<R>& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_object()) {
      Warn(key, "an object", *v, out ? "the record it had" : "none");
      return;
    }
    auto r = std::make_shared<R>();
    from_json(*v, *r);
    out = std::move(r);
  }

  template <class R>
  void operator()(std::string_view key, std::vector<std::shared_ptr<R>>& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_array()) {
      Warn(key, "a list", *v, out.empty() ? "an empty list" : "the " + std::to_string(out.size()) + " rows it had");
      return;
    }
    std::vector<std::shared_ptr<R>> rows;
    rows.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      const json& row = (*v)[i];
      if (!row.is_object()) {
        engine::Log::Warning(std::string(record_) + ": \"" + std::string(key) + "\" row " + std::to_string(i) +
                             " is not an object (" + Describe(row) + "); skipped");
        continue;
      }
      auto r = std::make_shared<R>();
      from_json(row, *r);
      rows.push_back(std::move(r));
    }
    out = std::move(rows);
  }

 private:
  const json* Find(std::string_view key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }

  void Warn(std::string_view key, const char* expected, const json& v, const std::string& kept) const {
    engine::Log::Warning(std::string(record_) + ": \"" + std::string(key) + "\" is not " + expected + " (" +
                         Describe(v) + "); keeping " + kept);
  }

  template <class Int>
  static std::optional<Int> ToInteger(const json& v) {
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(hi)) return static_cast<Int>(u);
      return std::nullopt;
    }
    if (v.is_number_integer()) {
      auto s = v.get<std::int64_t>();
      if (s >= lo && s <= hi) return static_cast<Int>(s);
      return std::nullopt;
    }
    if (v.is_number_float()) {
      // A whole number written with a fraction part (5.0) is still that number; anything else is not an integer.
      double d = v.get<double>();
      if (std::isfinite(d) && d == std::trunc(d) && d >= static_cast<double>(lo) && d < -static_cast<double>(lo))
        return static_cast<Int>(d);
      return std::nullopt;
    }
    return std::nullopt;
  }

  const json& j_;
  std::string_view record_;
  bool nullTextIsEmpty_;
};

// Writes the listed fields of one record into a JSON object; a null nested record is left out.
class FieldWriter {
 public:
  explicit FieldWriter(json& j) : j_(j) {}

  template <class T>
  void operator()(std::string_view key, const T& value) {
    j_[key] = value;
  }
  template <class R>
  void operator()(std::string_view key, const std::shared_ptr<R>& record) {
    if (record) j_[key] = *record;
  }
  template <class R>
  void operator()(std::string_view key, const std::vector<std::shared_ptr<R>>& rows) {
    j_[key] = RecordList(rows);
  }

 private:
  json& j_;
};

template <class R>
json RecordList(const std::vector<std::shared_ptr<R>>& rows) {
  json a = json::array();
  for (const auto& r : rows)
    if (r) a.push_back(json(*r));
  return a;
}

// A record's JSON through its field list (VisitFields, written by YORLA_RECORD below).
template <class R>
void WriteRecord(json& j, const R& r) {
  j = json::object();
  FieldWriter w(j);
  VisitFields(r, w);
}
template <class R>
void ReadRecord(const json& j, R& r) {
  FieldReader f(j, kRecordName<R>, kNullTextIsEmpty<R>);
  if (f.IsObject()) VisitFields(r, f);
}

template <class T>
struct IsRecordList : std::false_type {};
template <class R>
struct IsRecordList<std::vector<std::shared_ptr<R>>> : std::true_type {
  using Row = R;
};

}  // namespace

std::string User::ToString() const {
  return "User ID :: " + std::to_string(id) + ", User name :: " + username +
         ", Heart :: " + std::to_string(user_state ? user_state->heart : 0);
}

namespace {
// The outside text as JSON of the expected kind (an object, or an array for a list), or nothing with one Warning.
std::optional<json> ParseOutside(std::string_view text, const std::string& what, bool list) {
  // No exceptions: a malformed text comes back as a discarded value.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    engine::Log::Warning(what + ": text is not valid JSON");
    return std::nullopt;
  }
  if (list ? !j.is_array() : !j.is_object()) {
    engine::Log::Warning(what + (list ? ": expected a list, got " : ": expected an object, got ") + Describe(j));
    return std::nullopt;
  }
  return j;
}
}  // namespace

template <class T>
std::shared_ptr<T> ParseRecord(std::string_view text) {
  if constexpr (IsRecordList<T>::value) {
    using Row = typename IsRecordList<T>::Row;
    const std::string what = std::string(kRecordName<Row>) + " list";
    auto j = ParseOutside(text, what, true);
    if (!j) return nullptr;
    auto rows = std::make_shared<T>();
    rows->reserve(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
      const json& row = (*j)[i];
      if (!row.is_object()) {
        engine::Log::Warning(what + ": row " + std::to_string(i) + " is not an object (" + Describe(row) +
                             "); skipped");
        continue;
      }
      auto r = std::make_shared<Row>();
      from_json(row, *r);
      rows->push_back(std::move(r));
    }
    return rows;
  } else {
    auto j = ParseOutside(text, std::string(kRecordName<T>), false);
    if (!j) return nullptr;
    auto r = std::make_shared<T>();
    from_json(*j, *r);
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
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A record, named once with its fields (member names, which are the JSON keys): defines what Records.h declares for
// it. Adding a field to a record is adding its name here.
#define YORLA_RECORD(T, ...)                                                                              \
  namespace {                                                                                             \
  template <>                                                                                             \
  constexpr std::string_view kRecordName<T> = #T;                                                         \
  }                                                                                                       \
  template <class R, class Visitor>                                                                       \
  requires std::is_same_v<std::remove_const_t<R>, T>                                                      \
  void VisitFields(R& yorla_object, Visitor& yorla_visit) { YORLA_VISIT_FIELDS(__VA_ARGS__) }             \
  void to_json(json& j, const T& r) { WriteRecord(j, r); }                                                \
  void from_json(const json& j, T& r) { ReadRecord(j, r); }                                               \
  template std::shared_ptr<T> ParseRecord<T>(std::string_view);                                           \
  template std::string ToJson<T>(const T&);                                                               \
  template std::shared_ptr<std::vector<std::shared_ptr<T>>> ParseRecord<std::vector<std::shared_ptr<T>>>( \
      std::string_view);                                                                                  \
  template std::string ToJson<std::vector<std::shared_ptr<T>>>(const std::vector<std::shared_ptr<T>>&);

YORLA_RECORD(UserState, heart, gold, pearl, shield, booster, today_heart_ad_count, heart_filled_at, ad_removed,
             heart_free_until, done_tutorial)
YORLA_RECORD(UserTier, tier, rating)
YORLA_RECORD(User, id, username, email, user_state, user_tier)
YORLA_RECORD(LeaderboardRecord, user, tier, rating, rank)
YORLA_RECORD(Leaderboard, top_100, current_user)
YORLA_RECORD(ShopItem, id, group_name, item_type, detail, quantity, paid_by, price, priceString)
YORLA_RECORD(ItemGroup, group_name, item_list)
YORLA_RECORD(ChangeUsername, username, changed)
YORLA_RECORD(MessageResponse, message)
YORLA_RECORD(CurrentTime, now)
YORLA_RECORD(UserEvent, id, type, payload)
#undef YORLA_RECORD

}  // namespace YorlaAPI
