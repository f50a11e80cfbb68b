// The schema's migrations: the same steps on both stores, each applied once and whole, older stores brought up
// to date with their data kept.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "gameserver/AccountStore.h"
#include "gameserver/SessionStore.h"

using namespace gameserver;
using gameserver_test::At;

namespace {

class Migrations : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    store_ = std::make_unique<gameserver_test::FreshStore>(GetParam());
    if (!store_->skip.empty()) GTEST_SKIP() << "PostgreSQL tests skipped: " << store_->skip;
    ASSERT_TRUE(store_->failure.empty()) << store_->failure;
    db_ = store_->Open();
  }
};

TEST_P(Migrations, AnEmptyStoreGetsEveryStepOnceAndOnlyOnce) {
  std::vector<int> all;
  for (const auto& m : SchemaMigrations()) all.push_back(m.version);
  EXPECT_EQ(Migrate(*db_), all);
  EXPECT_EQ(SchemaVersion(*db_), all.back());
  EXPECT_TRUE(Migrate(*db_).empty());
  // A second server on the same store finds nothing left to do.
  auto other = store_->Open();
  EXPECT_TRUE(Migrate(*other).empty());
}

TEST_P(Migrations, AnOlderStoreIsBroughtUpToDateWithItsAccounts) {
  ASSERT_EQ(Migrate(*db_, 2), (std::vector<int>{1, 2}));
  db_->Write([](SqlConnection& c) {
    for (int i = 0; i < 4; ++i)
      c.Exec(
          "INSERT INTO accounts (token_hash, username, name_key, created_at, heart, gold, pearl, shield, booster, "
          "ad_refills, ad_refill_day, heart_filled_at, ad_removed, heart_free_until, done_tutorial, tier, rating, "
          "best_tier, last_use_at, race_pending) VALUES (?, ?, ?, '2024-04-01T10:00:00', 5, 0, 0, 0, 0, 0, '', '', "
          "0, ?, 0, ?, ?, 0, ?, 0)",
          {"h" + std::to_string(i), "p" + std::to_string(i), "p" + std::to_string(i),
           std::string(i == 0 ? "2024-05-01T13:00:00" : ""), std::int64_t{i < 2 ? 45 : 12},
           std::int64_t{i == 0 ? 600 : 0}, std::string(i == 0 ? "2024-05-01T12:00:00" : "")});
  });
  ASSERT_EQ(Migrate(*db_, 3), (std::vector<int>{3}));
  // What the counts kept before they were tidied (a standing that everyone has left), and a session.
  db_->Write([](SqlConnection& c) {
    c.Exec("INSERT INTO standing_counts (score, shard, players) VALUES (7, 0, 0)");
    c.Exec("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, 1, 4102444800)",
           {SessionStore::Digest("0123456789abcdef0123456789abcdef")});
  });
  EXPECT_EQ(Migrate(*db_, 7), (std::vector<int>{4, 5, 6, 7}));
  LeaderboardStore board(db_->CountShards());
  AccountStore accounts(board);
  db_->Read([&](SqlConnection& c) {
    const auto top = board.Top(c, 10);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].username, "p0");
    EXPECT_EQ(top[1].username, "p1");
    EXPECT_EQ(top[2].rank, 3);
    EXPECT_EQ(top[3].rank, 3);
    EXPECT_EQ(board.RankOf(c, StandingScore({12, 0})), 3);
    EXPECT_EQ(board.RankOf(c, StandingScore({45, 600})), 1);
    EXPECT_EQ(board.RankOf(c, StandingScore({45, 0})), 2);
    EXPECT_EQ(c.QueryOne("SELECT COUNT(*) FROM standing_counts WHERE players <= 0")->Int(0), 0);
    // A free period running at the upgrade covers the races after the last one; none is dated before creation.
    const auto a = accounts.Load(c, top[0].id, false);
    EXPECT_EQ(a->freeFrom, "2024-05-01T12:00:00");
    EXPECT_EQ(a->freeUntil, "2024-05-01T13:00:00");
    EXPECT_EQ(a->notBefore, "2024-04-01T10:00:00");
    EXPECT_FALSE(a->banned);
    EXPECT_EQ(SessionStore(std::chrono::hours(1), 10)
                  .Resolve(c, "0123456789abcdef0123456789abcdef", At("2024-05-01T12:00:00")),
              1)
        << "sessions survive the table's rebuild";
  });
}

TEST_P(Migrations, AStoreNewerThanTheServerIsRefused) {
  Migrate(*db_);
  db_->Write(
      [](SqlConnection& c) { c.Exec("INSERT INTO schema_migrations (version, description) VALUES (999, 'future')"); });
  EXPECT_THROW(Migrate(*db_), SqlError);
}

TEST_P(Migrations, AFailedStepLeavesNoTrace) {
  Migrate(*db_, 1);
  // Something in the way of step 2: it fails as a whole and is not recorded.
  db_->Write([](SqlConnection& c) { c.Exec("CREATE TABLE ad_purchases (x INTEGER)"); });
  EXPECT_THROW(Migrate(*db_), SqlError);
  EXPECT_EQ(SchemaVersion(*db_), 1);
  db_->Read(
      [](SqlConnection& c) { EXPECT_TRUE(c.Query("SELECT * FROM schema_migrations WHERE version = 2").empty()); });
}

INSTANTIATE_TEST_SUITE_P(Backends, Migrations, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
