// The stores under the rules: who may hold a SQLite file and how it is kept, writers grouped into one transaction
// that still apply whole or not at all, and a PostgreSQL connection that breaks under the pool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "StoreFixture.h"
#include "gameserver/SqliteDatabase.h"
#include "testkit/Processes.h"

using namespace gameserver;

namespace {

class Store : public gameserver_test::BackendTest {};

TEST(SqliteFile, ASecondServerProcessIsRefusedWithOneLineEvenWhileTheFirstIsIdle) {
  test_support::TempDir dir("yorla-store");
  const std::string db = (dir.path() / "yorla.db").string();
  test_process::ServerProcess first(dir.path(), {"--db", db, "--access-log", "none"});
  std::string why;
  ASSERT_TRUE(first.Start(&why)) << why;
  // The first has answered nothing and holds no transaction: the lock alone keeps the second out.
  const auto second = test_process::Run({YORLA_SERVER_BIN, "--port", "0", "--db", db}, dir.path());
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
  EXPECT_NE(second.err.find("yorla.db is in use by another yorla-server (process "), std::string::npos) << second.err;
  first.Stop(SIGTERM);
  test_process::ServerProcess again(dir.path(), {"--db", db, "--access-log", "none"});
  EXPECT_TRUE(again.Start(&why)) << "the lock goes with its server: " << why;
}

TEST(SqliteFile, TheFileItsLogAndItsLockAreTheOwnersAlone) {
  test_support::TempDir dir("yorla-store");
  const auto file = dir.path() / "yorla.db";
  const auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  const mode_t old = ::umask(022);
  {
    SqliteDatabase db(file, 2, false);
    db.Write([](SqlConnection& c) { c.Exec("CREATE TABLE t (x INTEGER)"); });
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) EXPECT_EQ(mode(file.string() + suffix), 0600) << suffix;
  }
  // A file left readable by others (an older server, a copy) is narrowed when the server opens it.
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  {
    SqliteDatabase db(file, 2, false);
    EXPECT_EQ(mode(file), 0600);
  }
  ::umask(old);
}

TEST_P(Store, WritersSideBySideEachApplyWholeOrNotAtAll) {
  YORLA_NEEDS_STORE();
  db_->Write([](SqlConnection& c) {
    c.Exec("CREATE TABLE marks (k INTEGER PRIMARY KEY, part INTEGER NOT NULL)");
    c.Exec("INSERT INTO marks (k, part) VALUES (-1, 0)");
  });
  // Every writer's work adds two rows, but two in three fail after the first: a refusal, or a key that is taken.
  // What failed leaves neither row, what succeeded both, however the works were grouped.
  constexpr int threads = 12, each = 40;
  std::atomic<int> failed{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < each; ++i) {
        const std::int64_t k = t * each + i;
        try {
          db_->Write([&](SqlConnection& c) {
            c.Exec("INSERT INTO marks (k, part) VALUES (?, 1)", {k * 2});
            if (k % 3 == 1) throw std::runtime_error("refused");
            if (k % 3 == 2) c.Exec("INSERT INTO marks (k, part) VALUES (-1, 2)");
            c.Exec("INSERT INTO marks (k, part) VALUES (?, 2)", {k * 2 + 1});
          });
        } catch (const std::exception&) {
          ++failed;
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  std::vector<std::int64_t> keys;
  db_->Read([&](SqlConnection& c) {
    for (const auto& row : c.Query("SELECT k FROM marks WHERE k >= 0 ORDER BY k")) keys.push_back(row.Int(0));
  });
  std::vector<std::int64_t> expected;
  for (std::int64_t k = 0; k < threads * each; ++k)
    if (k % 3 == 0) expected.insert(expected.end(), {k * 2, k * 2 + 1});
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(failed, threads * each - static_cast<int>(expected.size()) / 2);
}

TEST(PostgresPool, AConnectionThatBrokeIsReplacedAndTheRequestAnswered) {
  const gameserver_test::FreshStore store("postgres");
  if (!store.skip.empty()) GTEST_SKIP() << "PostgreSQL tests skipped: " << store.skip;
  ASSERT_TRUE(store.failure.empty()) << store.failure;
  const auto db = store.Open(4);
  // Every connection of the pool is open and idle, then the server ends them all, as a restart does.
  std::vector<std::thread> fill;
  std::atomic<int> waiting{0};
  for (int i = 0; i < 4; ++i)
    fill.emplace_back([&] {
      db->Read([&](SqlConnection&) {
        ++waiting;
        while (waiting < 4) std::this_thread::yield();
      });
    });
  for (auto& f : fill) f.join();
  std::string why;
  PostgresDatabase admin(test_pg::SharedUrl(&why), 1);
  std::int64_t ended = 0;
  admin.Write([&](SqlConnection& c) {
    ended = c.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = ?", {store.schema})
                .size();
  });
  ASSERT_EQ(ended, 4);
  for (int i = 0; i < 40; ++i) {
    EXPECT_NO_THROW(db->Read([](SqlConnection& c) { c.Query("SELECT 1"); })) << "request " << i;
    EXPECT_NO_THROW(db->Write([](SqlConnection& c) { c.Query("SELECT 1"); })) << "request " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Store, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
