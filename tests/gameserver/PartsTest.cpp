// The server's parts that need no store: forms, names, the shop file, limits and the command line.
#include <gtest/gtest.h>

#include "gameserver/Catalogue.h"
#include "gameserver/Form.h"
#include "gameserver/NameRules.h"
#include "gameserver/OpenDatabase.h"
#include "gameserver/PostgresDatabase.h"
#include "gameserver/RateLimiter.h"
#include "gameserver/Secrets.h"
#include "gameserver/ServerOptions.h"

using namespace gameserver;

TEST(Form, DecodesFieldsAndRefusesWhatIsAmbiguousOrTooLarge) {
  std::string why;
  const auto f = Form::Parse("use_at=2024-05-01T12%3A00%3A00&name=Ann+Lee&flag=True&empty=&last", &why);
  ASSERT_TRUE(f) << why;
  EXPECT_EQ(*f->Text("use_at"), "2024-05-01T12:00:00");
  EXPECT_EQ(*f->Text("name"), "Ann Lee");
  EXPECT_EQ(f->Bool("flag", &why), true);
  EXPECT_EQ(*f->Text("empty"), "");
  EXPECT_TRUE(f->Has("last"));
  EXPECT_FALSE(f->Int("name", &why));
  EXPECT_EQ(why, "form field \"name\" must be a whole number");
  EXPECT_FALSE(f->Int("missing", &why));

  const std::string longValue(Form::maxValueBytes + 1, 'x');
  std::string many;
  for (std::size_t i = 0; i <= Form::maxFields; ++i) many += 'f' + std::to_string(i) + "=1&";
  for (const std::string& bad : {std::string("a=1&a=2"), std::string("a=%zz"), std::string("a=%4"),
                                 std::string("a=%ff"), "a=" + longValue, many, std::string("=1")})
    EXPECT_FALSE(Form::Parse(bad, &why)) << bad.substr(0, 40);
  EXPECT_TRUE(Form::Parse("", &why));
}

TEST(Form, ReadsNumbersStrictly) {
  std::string why;
  const auto f = Form::Parse("a=12&b=-3&c=1.5&d=2147483648&e=%2012&f=", &why);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Int("a", &why), 12);
  EXPECT_EQ(f->Int("b", &why), -3);
  for (const char* bad : {"c", "d", "e", "f"}) EXPECT_FALSE(f->Int(bad, &why)) << bad;
}

TEST(NameRules, AcceptsLettersDigitsHangulAndSingleSpaces) {
  for (const char* good : {"Ann", "ann_lee-2", "Ann Lee", "한글이름", "ab", "abcdefghijkl"})
    EXPECT_FALSE(NameRules::Problem(good)) << good;
  for (const char* bad : {"a", "abcdefghijklm", " Ann", "Ann ", "Ann  Lee", "Ann!", "\xff\xfe", "\xc0\xaf", "tab\tx",
                          "emoji\xf0\x9f\x98\x80"})
    EXPECT_TRUE(NameRules::Problem(bad)) << bad;
  EXPECT_EQ(NameRules::Key("AnN Lee"), "ann lee");
  EXPECT_EQ(NameRules::Key("한글"), "한글");
}

TEST(Catalogue, TheShopIsGroupedAsTheGameShowsItAndAFileIsChecked) {
  const Catalogue c = Catalogue::FromJson(R"([
    {"id": 1, "group_name": "A", "item_type": "heart", "detail": "x 5", "quantity": 5, "paid_by": "pearl", "price": 9},
    {"id": 2, "group_name": "B", "item_type": "shield", "detail": "x 1", "quantity": 1, "paid_by": "ad", "daily_limit": 2},
    {"id": 3, "group_name": "A", "item_type": "heart_free", "detail": "1 hr", "paid_by": "pearl", "price": 5, "free_minutes": 60}
  ])");
  ASSERT_EQ(c.entries().size(), 3u);
  EXPECT_EQ(c.entries()[0].item.id, 1);
  EXPECT_EQ(c.entries()[1].item.id, 3) << "the second entry of group A follows the first";
  EXPECT_EQ(c.entries()[2].item.id, 2);
  EXPECT_EQ(c.Find(3)->freeFor, std::chrono::minutes(60));
  EXPECT_EQ(c.json().find("priceString"), std::string::npos);

  for (const char* bad :
       {R"({"id": 1})", R"([{"id": 1, "group_name": "A", "item_type": "pearl", "quantity": 1, "paid_by": "pearl"}])",
        R"([{"id": 99, "group_name": "A", "item_type": "heart", "quantity": 1, "paid_by": "pearl"}])",
        R"([{"id": 1, "group_name": "A", "item_type": "heart_free", "paid_by": "pearl"}])",
        R"([{"id": 1, "group_name": "A", "item_type": "shield", "quantity": 1, "paid_by": "ad"}])",
        R"([{"id": 1, "group_name": "A", "item_type": "heart", "quantity": 1, "paid_by": "pearl"},
               {"id": 1, "group_name": "A", "item_type": "heart", "quantity": 1, "paid_by": "pearl"}])"})
    EXPECT_THROW(Catalogue::FromJson(bad), std::runtime_error) << bad;
}

TEST(RateLimiter, LetsABurstThroughThenTheRate) {
  RateLimiter limiter(10, 3);
  const auto t0 = RateLimiter::Clock::now();
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_FALSE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("b", t0)) << "keys are apart";
  EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::milliseconds(50)));
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::milliseconds(110)));
  RateLimiter off(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.Allow("x", t0));
}

TEST(Secrets, DigestsAndRandomValues) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string a = RandomHex(16), b = RandomHex(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

TEST(Store, PlaceholdersAndUrls) {
  EXPECT_EQ(NumberPlaceholders("SELECT a FROM t WHERE b = ? AND c > ?"), "SELECT a FROM t WHERE b = $1 AND c > $2");
  EXPECT_TRUE(IsPostgresUrl("postgresql://u@h/db"));
  EXPECT_TRUE(IsPostgresUrl("postgres://h/db"));
  EXPECT_FALSE(IsPostgresUrl("yorla.db"));
  EXPECT_EQ(RedactUrl("postgresql://user:s3cret@db.example/yorla"), "postgresql://user:***@db.example/yorla");
  EXPECT_EQ(RedactUrl("postgresql:///yorla?host=/run&password=s3cret&x=1"),
            "postgresql:///yorla?host=/run&password=***&x=1");
}

TEST(ServerOptions, ParsesTheCommandLine) {
  std::string why;
  bool help = false;
  const auto o = ParseServerOptions({"--port", "0", "--db", "postgresql://h/db", "--rate-per-address", "0",
                                     "--sqlite-sync", "full", "--access-log", "none", "--secure-cookie"},
                                    &why, &help);
  ASSERT_TRUE(o) << why;
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->db, "postgresql://h/db");
  EXPECT_EQ(o->ratePerAddress, 0);
  EXPECT_TRUE(o->sqliteFullSync);
  EXPECT_EQ(o->accessLog, "");
  EXPECT_TRUE(o->secureCookie);
  const auto clock = ParseServerOptions(
      {"--clock-skew", "30", "--offline-window", "24", "--shortest-race", "5", "--sessions-per-account", "3"}, &why,
      &help);
  ASSERT_TRUE(clock) << why;
  EXPECT_EQ(clock->clockSkewSeconds, 30);
  EXPECT_EQ(clock->offlineWindowHours, 24);
  EXPECT_EQ(clock->shortestRaceSeconds, 5);
  EXPECT_EQ(clock->sessionsPerAccount, 3);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--port"},
                                                                                   {"--port", "70000"},
                                                                                   {"--port", "8.5"},
                                                                                   {"--fly"},
                                                                                   {"--sqlite-sync", "fast"},
                                                                                   {"--db", ""},
                                                                                   {"--shortest-race", "-1"},
                                                                                   {"--offline-window", "0"},
                                                                                   {"--sessions-per-account", "0"}}) {
    EXPECT_FALSE(ParseServerOptions(bad, &why, &help)) << bad[0];
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(ParseServerOptions({"--help"}, &why, &help));
  EXPECT_TRUE(help);
}
