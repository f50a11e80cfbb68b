#pragma once
// Fresh stores for the tests, on either back end: a SQLite file in a temporary folder, or a schema of its own in
// the run's PostgreSQL cluster. Suites parameterised over "sqlite" and "postgres" run every case on both.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>

#include "gameserver/GameService.h"
#include "gameserver/Migrations.h"
#include "gameserver/OpenDatabase.h"
#include "gameserver/PostgresDatabase.h"
#include "gameserver/ServerClock.h"
#include "testkit/PgCluster.h"
#include "testkit/TempDir.h"

namespace gameserver_test {

inline YorlaAPI::DateTime At(const std::string& text) {
  const auto t = YorlaAPI::ParseTimeText(text);
  if (!t) throw std::invalid_argument("not a time text: " + text);
  return *t;
}

/// Where a fresh store lives. `skip` is set when PostgreSQL is not installed; `failure` when it is but the store
/// cannot be made (that must fail the test, not skip it).
struct FreshStore {
  explicit FreshStore(const std::string& kind) {
    if (kind == "sqlite") {
      url = (dir.path() / "yorla.db").string();
      return;
    }
    std::string why;
    const std::string base = test_pg::SharedUrl(&why);
    if (base.empty()) {
      (test_pg::PgCluster::BinDir().empty() ? skip : failure) = why;
      return;
    }
    static std::atomic<int> counter{0};
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                             std::to_string(std::random_device{}() % 1000000);
    try {
      gameserver::PostgresDatabase admin(base, 1);
      admin.Write([&](gameserver::SqlConnection& c) { c.Exec("CREATE SCHEMA " + name); });
    } catch (const std::exception& e) {
      failure = e.what();
      return;
    }
    url = base + "&options=-csearch_path%3D" + name + "&application_name=" + name;
    schema = name;
  }

  /// The test's own opening, beside any server it runs on the same store (so it does not take a SQLite file's
  /// lock).
  std::unique_ptr<gameserver::Database> Open(std::size_t connections = 4) const {
    return gameserver::OpenDatabase(url, connections, false, false);
  }

  test_support::TempDir dir{"yorla-gameserver"};
  std::string url;
  /// PostgreSQL: the schema, which is also the application name of every connection to it.
  std::string schema;
  std::string skip;
  std::string failure;
};

/// A suite that runs on both back ends.
class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  /// Makes the store (migrated); false when the test was skipped or failed for want of one.
  bool MakeStore() {
    store_ = std::make_unique<FreshStore>(GetParam());
    if (!store_->skip.empty()) {
      skipped_ = true;
      return false;
    }
    if (!store_->failure.empty()) {
      ADD_FAILURE() << "no PostgreSQL store: " << store_->failure;
      return false;
    }
    db_ = store_->Open();
    gameserver::Migrate(*db_);
    return true;
  }

  std::unique_ptr<FreshStore> store_;
  std::unique_ptr<gameserver::Database> db_;
  bool skipped_ = false;
};

#define YORLA_NEEDS_STORE()                                                       \
  do {                                                                            \
    if (!MakeStore()) {                                                           \
      if (skipped_) GTEST_SKIP() << "PostgreSQL tests skipped: " << store_->skip; \
      return;                                                                     \
    }                                                                             \
  } while (0)

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace gameserver_test
