/*
 * Pins how server JSON becomes typed records and goes back to text. ParseRecord returns null with
 * one warning when the text as a whole is not the expected record. A wrong value inside a good
 * record costs just that field, which keeps its default and is named in a warning. ToJson output
 * is fed back into ParseRecord to prove the round trip. A CaptureSink collects the log during a
 * test, and Warnings filters it, so silence and exact warning counts are checked as well as
 * values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "game/rules/Records.h"

namespace {
using namespace YorlaAPI;
using engine::CaptureSink;
using engine::LogLevel;

// Copies out the warning texts and leaves other levels aside, so unrelated log lines do not
// disturb the counts.
std::vector<std::string> Warnings(const CaptureSink& log) {
  std::vector<std::string> out;
  for (const auto& l : log.lines)
    if (l.level == LogLevel::Warning) out.push_back(l.text);
  return out;
}

// The values differ from the defaults, so a key that is not read shows up as a mismatch. The id is
// 2^53 + 1, which a double would turn into 9007199254740992.
const char* const fullUser = R"({
  "id": 9007199254740993, "username": "다람쥐", "email": "a@b.c",
  "user_state": {"heart": 3, "gold": 10, "pearl": 250, "shield": 2, "booster": 1, "today_heart_ad_count": 4,
                 "heart_filled_at": "2020-03-01T09:05:00", "ad_removed": true,
                 "heart_free_until": "2020-03-01T10:00:00", "done_tutorial": true},
  "user_tier": {"tier": 45, "rating": 1234}
})";

// Shared by the first parse and the round trip. A failed ASSERT leaves only this function, and the
// calling test goes on.
void ExpectFullUser(const User& u) {
  EXPECT_EQ(u.id, 9007199254740993);  // above 2^53: must not pass through a double
  EXPECT_EQ(u.username, "다람쥐");
  EXPECT_EQ(u.email, "a@b.c");
  ASSERT_NE(u.user_state, nullptr);
  const UserState& s = *u.user_state;
  EXPECT_EQ(s.heart, 3);
  EXPECT_EQ(s.gold, 10);
  EXPECT_EQ(s.pearl, 250);
  EXPECT_EQ(s.shield, 2);
  EXPECT_EQ(s.booster, 1);
  EXPECT_EQ(s.today_heart_ad_count, 4);
  EXPECT_EQ(s.heart_filled_at, "2020-03-01T09:05:00");
  EXPECT_TRUE(s.ad_removed);
  EXPECT_EQ(s.heart_free_until, "2020-03-01T10:00:00");
  EXPECT_TRUE(s.done_tutorial);
  ASSERT_NE(u.user_tier, nullptr);
  EXPECT_EQ(u.user_tier->tier, 45);
  EXPECT_EQ(u.user_tier->rating, 1234);
}

TEST(Records, UserReadsEveryKeyAndRoundTripsWithNestedObjects) {
  CaptureSink log;
  auto u = ParseRecord<User>(fullUser);
  ASSERT_NE(u, nullptr);
  ExpectFullUser(*u);

  const std::string text = ToJson(*u);
  const auto j = nlohmann::json::parse(text);
  // The nested records must be written as real objects, not as strings that contain JSON.
  EXPECT_TRUE(j.at("user_state").is_object());
  EXPECT_TRUE(j.at("user_tier").is_object());
  auto again = ParseRecord<User>(text);
  ASSERT_NE(again, nullptr);
  ExpectFullUser(*again);
  EXPECT_TRUE(Warnings(log).empty());
}

TEST(Records, MissingKeysKeepDefaultsSilently) {
  CaptureSink log;
  auto u = ParseRecord<User>(R"({"username": "kim"})");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->id, 0);
  EXPECT_EQ(u->email, "");
  EXPECT_EQ(u->user_state, nullptr);
  EXPECT_EQ(u->user_tier, nullptr);
  // A state without heart_free_until has no free period; the server's null says the same.
  for (const char* text : {R"({"heart": 5})", R"({"heart": 5, "heart_free_until": null, "heart_filled_at": null})"}) {
    // Null is silent for these two time strings, while a null heart or done_tutorial counts as a
    // wrong type and warns.
    auto s = ParseRecord<UserState>(text);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->heart, 5);
    EXPECT_EQ(s->heart_free_until, "");
    EXPECT_EQ(s->heart_filled_at, "");
    EXPECT_FALSE(s->done_tutorial);
  }
  EXPECT_TRUE(Warnings(log).empty());
  // A user written without state or tier reads back without them.
  auto back = ParseRecord<User>(ToJson(User{}));
  // ToJson has to leave out the key of an empty pointer: a written null for user_state would draw
  // a warning on reading.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->user_state, nullptr);
  EXPECT_TRUE(Warnings(log).empty());
}

TEST(Records, TextThatIsNotARecordGivesNull) {
  // Nesting this deep would exhaust the stack of a reader that recurses once per bracket; it has
  // to come back as an ordinary refusal.
  std::string deepOpen(100000, '[');
  std::string deepClosed = deepOpen + std::string(100000, ']');
  // Some entries are broken JSON, others such as "[]" and "42" are valid JSON that is not an
  // object; both end in null.
  const std::string cases[] = {"", "   ", "{", R"({"id": 5, "username": "ki)", R"({"id": 5,})", "[]", "null", "42",
                               R"("user")", "<html>500 Internal Server Error</html>", "\"\xff\xfe\"", deepOpen,
                               deepClosed,
                               // Beyond a double the reader refuses the whole text rather than one field.
                               R"({"heart": 1e400})"};
  for (const auto& text : cases) {
    // A new sink for each text, so the count of one belongs to that text alone.
    CaptureSink log;
    EXPECT_EQ(ParseRecord<User>(text), nullptr) << text.substr(0, 40);
    ASSERT_EQ(Warnings(log).size(), 1u) << text.substr(0, 40);
    // rfind with position 0 matches only at the start, so the warning must open with the record's
    // name.
    EXPECT_EQ(Warnings(log)[0].rfind("User: ", 0), 0u) << Warnings(log)[0];
  }
}

// One wrong value, written as a key and value pair ready to be placed inside an object.
struct WrongTypeCase {
  const char* json;  // "pearl": 7 is always valid alongside
  const char* key;
};

TEST(Records, WrongTypedValueKeepsDefaultWithOneWarningNamingRecordAndKey) {
  // The numbers step just outside a 32-bit int on both sides, then far beyond it, and 1.5 has a
  // fraction that would be lost. Numbers and booleans do not stand in for each other either way.
  const WrongTypeCase cases[] = {
      {R"("heart": "5")", "heart"},
      {R"("heart": null)", "heart"},
      {R"("heart": [1])", "heart"},
      {R"("heart": {"value": 1})", "heart"},
      {R"("heart": true)", "heart"},
      {R"("heart": 2147483648)", "heart"},
      {R"("heart": -2147483649)", "heart"},
      {R"("heart": 18446744073709551615)", "heart"},
      {R"("heart": 1e300)", "heart"},
      {R"("heart": 1.5)", "heart"},
      {R"("ad_removed": 1)", "ad_removed"},
      {R"("ad_removed": "true")", "ad_removed"},
      {R"("done_tutorial": null)", "done_tutorial"},
      {R"("heart_filled_at": 20200301)", "heart_filled_at"},
      {R"("heart_free_until": ["2020-03-01T10:00:00"])", "heart_free_until"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    CaptureSink log;
    // The first case becomes {"pearl": 7, "heart": "5"}; the good key comes first and must survive
    // the bad one.
    auto s = ParseRecord<UserState>(std::string("{\"pearl\": 7, ") + c.json + "}");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pearl, 7);
    // The fields are checked in every case, since the bad one must fall back to its default and
    // the others were never given.
    EXPECT_EQ(s->heart, 0);
    EXPECT_FALSE(s->ad_removed);
    EXPECT_FALSE(s->done_tutorial);
    EXPECT_EQ(s->heart_filled_at, "");
    EXPECT_EQ(s->heart_free_until, "");
    const auto w = Warnings(log);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("UserState"), std::string::npos) << w[0];
    // The key is looked for with its quotes, so a longer name that contains it does not match.
    EXPECT_NE(w[0].find(std::string("\"") + c.key + "\""), std::string::npos) << w[0];
  }
}

TEST(Records, IntegerLimitsAndWholeFloatsAreAccepted) {
  CaptureSink log;
  auto s = ParseRecord<UserState>(R"({"heart": 2147483647, "gold": -2147483648, "pearl": 5.0})");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->heart, 2147483647);
  EXPECT_EQ(s->gold, -2147483648);
  // A float without a fraction counts as an integer: 5.0 is read as 5, while 1.5 is refused above.
  EXPECT_EQ(s->pearl, 5);
  auto u = ParseRecord<User>(R"({"id": 9223372036854775807})");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->id, 9223372036854775807);
  EXPECT_TRUE(Warnings(log).empty());

  // One above the largest signed 64-bit value: id falls back to 0 instead of wrapping, and
  // username is still read.
  auto big = ParseRecord<User>(R"({"id": 9223372036854775808, "username": "a"})");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->id, 0);
  EXPECT_EQ(big->username, "a");
  // The sink was still empty just before, so this warning is the one for id.
  EXPECT_EQ(Warnings(log).size(), 1u);
}

TEST(Records, WrongTypedNestedRecordIsNoObject) {
  // The brackets are balanced so that the outer text stays valid JSON; the depth alone must not
  // cost the whole user.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string cases[] = {R"([])", R"("state")", "null", "3", deep};
  for (const auto& v : cases) {
    SCOPED_TRACE(v.substr(0, 20));
    CaptureSink log;
    // The bad value is placed last, after a good name and tier that have to be kept.
    auto u = ParseRecord<User>(R"({"username": "lee", "user_tier": {"tier": 7}, "user_state": )" + v + "}");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->username, "lee");
    EXPECT_EQ(u->user_state, nullptr);
    ASSERT_NE(u->user_tier, nullptr);
    EXPECT_EQ(u->user_tier->tier, 7);
    const auto w = Warnings(log);
    ASSERT_EQ(w.size(), 1u);
    // The field belongs to the outer record, so the warning names User; a bad field within the
    // state names UserState instead, as checked below.
    EXPECT_NE(w[0].find("User: \"user_state\""), std::string::npos) << w[0];
  }
  // Wrong values deep inside a nested record name the inner record.
  CaptureSink log;
  auto u = ParseRecord<User>(R"({"user_state": {"heart": "many", "pearl": 3}})");
  ASSERT_NE(u, nullptr);
  ASSERT_NE(u->user_state, nullptr);
  EXPECT_EQ(u->user_state->pearl, 3);
  ASSERT_EQ(Warnings(log).size(), 1u);
  EXPECT_NE(Warnings(log)[0].find("UserState: \"heart\""), std::string::npos);
}

TEST(Records, LeaderboardWithEmptyTopStillCarriesCurrentUser) {
  auto lb = ParseRecord<Leaderboard>(
      R"({"top_100": [], "current_user": {"user": {"username": "park"}, "tier": 45, "rating": 40, "rank": 312}})");
  ASSERT_NE(lb, nullptr);
  // An empty list is a normal answer and must not stop current_user from being read.
  EXPECT_TRUE(lb->top_100.empty());
  ASSERT_NE(lb->current_user, nullptr);
  EXPECT_EQ(lb->current_user->rank, 312);
  EXPECT_EQ(lb->current_user->rating, 40);
  ASSERT_NE(lb->current_user->user, nullptr);
  EXPECT_EQ(lb->current_user->user->username, "park");

  auto back = ParseRecord<Leaderboard>(ToJson(*lb));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->top_100.empty());
  ASSERT_NE(back->current_user, nullptr);
  EXPECT_EQ(back->current_user->rank, 312);
}

TEST(Records, ListRowsThatAreNotObjectsAreSkipped) {
  CaptureSink log;
  auto lb = ParseRecord<Leaderboard>(R"({"top_100": [{"rank": 1}, 5, null, {"rank": 2}]})");
  ASSERT_NE(lb, nullptr);
  // Bad rows are dropped rather than kept as null entries, so the rows behind them move up and
  // keep their order.
  ASSERT_EQ(lb->top_100.size(), 2u);
  EXPECT_EQ(lb->top_100[0]->rank, 1);
  EXPECT_EQ(lb->top_100[1]->rank, 2);
  EXPECT_EQ(lb->current_user, nullptr);
  // One for the 5 and one for the null; the missing current_user adds none.
  EXPECT_EQ(Warnings(log).size(), 2u);

  // Starts the count again, so the next check sees just the warning about top_100.
  log.Clear();
  auto notList = ParseRecord<Leaderboard>(R"({"top_100": {"rank": 1}})");
  ASSERT_NE(notList, nullptr);
  EXPECT_TRUE(notList->top_100.empty());
  EXPECT_EQ(Warnings(log).size(), 1u);
}

TEST(Records, ShopCatalogueIsAnArrayOfItems) {
  CaptureSink log;
  auto items = ParseRecord<ShopItemList>(
      R"([{"id": 3, "group_name": "Hearts", "item_type": "heart", "detail": "x 5", "quantity": 5,
           "paid_by": "pearl", "price": 120},
          {"id": 4, "item_type": "heart_free", "detail": "1 hr", "paid_by": "ad"}, "junk"])");
  ASSERT_NE(items, nullptr);
  // The junk row is skipped with the single warning counted below; the keys missing from the
  // second item add none.
  ASSERT_EQ(items->size(), 2u);
  const ShopItem& a = *(*items)[0];
  EXPECT_EQ(a.id, 3);
  EXPECT_EQ(a.group_name, "Hearts");
  EXPECT_EQ(a.item_type, "heart");
  EXPECT_EQ(a.detail, "x 5");
  EXPECT_EQ(a.quantity, 5);
  EXPECT_EQ(a.paid_by, "pearl");
  EXPECT_EQ(a.price, 120);
  EXPECT_EQ(a.priceString, "");
  EXPECT_EQ((*items)[1]->paid_by, "ad");
  EXPECT_EQ(Warnings(log).size(), 1u);

  // This record is an array at its root, so a single item is refused as a whole, not read as a
  // list of one.
  EXPECT_EQ(ParseRecord<ShopItemList>(R"({"id": 3})"), nullptr);

  ItemGroup g;
  g.group_name = "Hearts";
  // Copies pointers, not items: the priceString set next is also visible through items and a.
  g.item_list = *items;
  g.item_list[0]->priceString = "120";
  auto gBack = ParseRecord<ItemGroup>(ToJson(g));
  ASSERT_NE(gBack, nullptr);
  ASSERT_EQ(gBack->item_list.size(), 2u);
  // The shop's answer above has no priceString, yet once set it is written and read like the other
  // keys.
  EXPECT_EQ(gBack->item_list[0]->priceString, "120");
  EXPECT_EQ(gBack->item_list[1]->id, 4);
}

TEST(Records, SmallAnswerRecordsUseTheirKeys) {
  auto c = ParseRecord<ChangeUsername>(R"({"username": "choi", "changed": true})");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->username, "choi");
  EXPECT_TRUE(c->changed);
  EXPECT_EQ(ParseRecord<MessageResponse>(R"({"message": "ok"})")->message, "ok");
  EXPECT_EQ(ParseRecord<CurrentTime>(R"({"now": "2020-03-01T09:05:00"})")->now, "2020-03-01T09:05:00");
  auto e = ParseRecord<UserEvent>(R"({"id": "e1", "type": "gift", "payload": "{}"})");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, "e1");
  EXPECT_EQ(e->type, "gift");
  // The payload is a string that happens to hold JSON, and it stays text.
  EXPECT_EQ(e->payload, "{}");
  // Compares parsed values, so key order and spacing are free but an extra or missing key fails.
  EXPECT_EQ(nlohmann::json::parse(ToJson(*e)),
            nlohmann::json::parse(R"({"id": "e1", "type": "gift", "payload": "{}"})"));
}

TEST(Records, InvalidUtf8IsWrittenNotThrown) {
  User u;
  // The byte 0xff never occurs in valid UTF-8, and nlohmann's dump throws on such text by default.
  // What follows "bad" after the round trip is left open.
  u.username = "bad\xff";
  const std::string text = ToJson(u);
  auto back = ParseRecord<User>(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->username.rfind("bad", 0), 0u);
}

TEST(Records, UserToString) {
  User u;
  u.id = 42;
  u.username = "jung";
  // Without a user_state the heart count reads as 0 instead of following a null pointer.
  EXPECT_EQ(u.ToString(), "User ID :: 42, User name :: jung, Heart :: 0");
  u.user_state = std::make_shared<UserState>();
  u.user_state->heart = 4;
  EXPECT_EQ(u.ToString(), "User ID :: 42, User name :: jung, Heart :: 4");
}

}  // namespace
