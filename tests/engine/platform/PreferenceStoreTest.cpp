/*
 * Checks the preference stores on two levels. A typed suite holds the memory store and the SQLite
 * store to one contract; the SqlitePrefs tests then look at the file itself after restarts, killed
 * writers, damage, planted files and changed access rights. They prepare a folder, open a store on
 * it, and compare the values, the files left beside it and the log. Where log lines are checked,
 * the CaptureSink is created before the store, because opening the file is what logs them. A wall
 * clock set by the test fixes the time in the names of files moved aside.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <memory>
#include <thread>

#include "TempDir.h"
#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/time/WallClock.h"
#include "testkit/ChildProcess.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using platform_test::TempDir;

// The same contract, checked on both stores.
template <class T>
class PreferenceContract : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceStore> Make() {
    // The two constructors differ, so the choice has to be made at compile time. Stores made here
    // for SQLite share the fixture's folder, and with it one file.
    if constexpr (std::is_same_v<T, SqlitePreferenceStore>)
      return std::make_unique<SqlitePreferenceStore>(dir_.path());
    else
      return std::make_unique<MemoryPreferenceStore>();
  }
  TempDir dir_;
};
using StoreTypes = ::testing::Types<MemoryPreferenceStore, SqlitePreferenceStore>;
TYPED_TEST_SUITE(PreferenceContract, StoreTypes);

TYPED_TEST(PreferenceContract, ReadingUnderAnotherTypeGivesTheDefault) {
  // The fixture depends on the type parameter, so its members are only found through this->.
  auto store = this->Make();
  store->SetInt("n", 5);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "7");
  EXPECT_EQ(store->GetInt("n", -1), 5);
  // Numbers are not converted either: "n" holds the int 5, yet GetFloat gives the 1.5 passed in
  // and not 5.0.
  EXPECT_EQ(store->GetFloat("n", 1.5f), 1.5f);
  EXPECT_EQ(store->GetString("n", "d"), "d");
  EXPECT_EQ(store->GetInt("f", -1), -1);
  EXPECT_EQ(store->GetInt("s", -1), -1);  // a text that looks like a number is still a text
  EXPECT_EQ(store->GetFloat("s", 0.25f), 0.25f);

  // Setting under another type replaces the value and its type.
  store->SetString("n", "five");
  EXPECT_EQ(store->GetInt("n", -1), -1);
  EXPECT_EQ(store->GetString("n"), "five");
}

TYPED_TEST(PreferenceContract, MissingKeysAndEmptyTexts) {
  auto store = this->Make();
  EXPECT_FALSE(store->HasKey("absent"));
  EXPECT_EQ(store->GetInt("absent", 1), 1);
  EXPECT_EQ(store->GetString("absent", "def"), "def");

  // An empty text is a value like any other. HasKey tells it from a missing key, and the default
  // is not used.
  store->SetString("empty", "");
  EXPECT_TRUE(store->HasKey("empty"));
  EXPECT_EQ(store->GetString("empty", "def"), "");
}

TYPED_TEST(PreferenceContract, DeleteKeyAndDeleteAll) {
  auto store = this->Make();
  store->SetInt("a", 1);
  store->SetFloat("b", 2.f);
  store->SetString("c", "3");
  store->DeleteKey("a");
  // Deleting a key that was never set does nothing and leaves the other keys alone.
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", 9), 9);
  EXPECT_TRUE(store->HasKey("b"));
  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_FALSE(store->HasKey("c"));
  store->SetInt("a", 4);  // usable after DeleteAll
  EXPECT_EQ(store->GetInt("a"), 4);
}

TYPED_TEST(PreferenceContract, ABatchAppliesItsChangesInOrderOrRefusesThemAll) {
  auto store = this->Make();
  store->SetString("log", "old");
  store->SetInt("gone", 1);
  // The batch only collects the changes; the store sees none of them before Apply. "log" and
  // "gone" exist beforehand, so it covers replacing and deleting as well as adding.
  PreferenceBatch batch;
  batch.SetString("state", "{}")
      .SetInt("n", 1)
      .SetInt("n", 2)
      .DeleteKey("gone")
      .SetString("log", "new")
      .SetFloat("f", 0.5f);
  std::string why;
  ASSERT_TRUE(store->Apply(batch, &why)) << why;
  EXPECT_EQ(store->GetString("state"), "{}");
  EXPECT_EQ(store->GetInt("n"), 2) << "later changes of a key win";
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetString("log"), "new");
  EXPECT_EQ(store->GetFloat("f"), 0.5f);

  PreferenceBatch tooLarge;
  // The good change comes first on purpose. A store that wrote as it went would have "state"
  // changed before it met the oversized "log".
  tooLarge.SetString("state", "changed").SetString("log", std::string(PreferenceStore::kMaxValueBytes + 1, 'x'));
  EXPECT_FALSE(store->Apply(tooLarge, &why));
  EXPECT_NE(why.find("'log'"), std::string::npos) << why;
  EXPECT_EQ(store->GetString("state"), "{}") << "nothing of a refused batch is applied";
  EXPECT_EQ(store->GetString("log"), "new");
  // A single Set over the limit is dropped without a result to check; the key just stays absent.
  store->SetString("big", std::string(PreferenceStore::kMaxValueBytes + 1, 'x'));
  EXPECT_FALSE(store->HasKey("big"));
}

TYPED_TEST(PreferenceContract, ARenameMovesWhatAKeyHoldsAndNeverWritesOverAnother) {
  auto store = this->Make();
  store->SetString("log", "entries");
  store->SetInt("taken", 1);
  PreferenceBatch batch;
  // The order matters: "log" is moved first, so "log_aside" gets "entries" and the new "log" gets
  // "fresh". The other way round, the fresh text would be moved. A rename of a missing key does
  // not make the batch fail.
  batch.RenameKey("log", "log_aside").SetString("log", "fresh").RenameKey("absent", "nowhere");
  std::string why;
  ASSERT_TRUE(store->Apply(batch, &why)) << why;
  EXPECT_EQ(store->GetString("log_aside"), "entries");
  EXPECT_EQ(store->GetString("log"), "fresh");
  EXPECT_FALSE(store->HasKey("nowhere")) << "renaming nothing makes nothing";

  PreferenceBatch onto;
  // The target already holds a value, so the rename is refused and takes the change of "log"
  // before it along.
  onto.SetString("log", "changed").RenameKey("log_aside", "taken");
  EXPECT_FALSE(store->Apply(onto, &why));
  EXPECT_EQ(store->GetString("log"), "fresh") << "nothing of a refused batch is applied";
  EXPECT_EQ(store->GetString("log_aside"), "entries");
  EXPECT_EQ(store->GetInt("taken"), 1);
}

class SqlitePrefs : public ::testing::Test {
 protected:
  static bool AnyLineStartsWith(const CaptureSink& log, const std::string& start) {
    // rfind from position 0 can only match at the start of the line, which makes it a starts-with
    // test.
    for (const auto& l : log.lines)
      if (l.text.rfind(start, 0) == 0) return true;
    return false;
  }
  fs::path File() const { return dir_.path() / "prefs.db"; }
  // Files that bind their owner's access: root acts as another user (RunAsOtherUser), who then owns the folder and
  // its files, since root may read and write any file.
  void HandToOtherUser() {
    // An ordinary user is already bound by file modes, so there is nothing to hand over and the
    // test runs under its own account.
    if (::geteuid() != 0) return;
    // A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well. The folder changes owner too, because opening the store may create
    // files in it.
    ASSERT_EQ(::chown(dir_.path().c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
    for (auto& e : fs::directory_iterator(dir_.path()))
      ASSERT_EQ(::chown(e.path().c_str(), test_support::kOtherUser, test_support::kOtherUser), 0);
  }
  void TakeBack() {
    // Lists the folder again, so files created there by the other user are taken back too.
    for (auto& e : fs::directory_iterator(dir_.path())) ::chown(e.path().c_str(), ::geteuid(), ::getegid());
    ::chown(dir_.path().c_str(), ::geteuid(), ::getegid());
  }
  static std::string Slurp(const fs::path& p) {
    // Binary mode keeps comparisons exact to the byte. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Runs SQL on the file with a connection of its own, as another program would.
  void RawSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string RawScalar(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(File().c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // Stays in place when the query fails or finds nothing, so a comparison shows that instead of
    // an empty text. The first column must not be NULL, since its pointer goes straight into a
    // string.
    std::string out = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  TempDir dir_;
  // A context of its own per test: the wall clock a test sets goes with it.
  Context context_;
  // Has to stay below context_: members are destroyed in reverse order, so the scope ends before
  // the context it refers to.
  Context::Scope use_{context_};
};

TEST_F(SqlitePrefs, ValuesSurviveARestart) {
  const std::string korean = "홍길동 & \"friends\"\n";
  // The length of 3 keeps the zero byte; built from the literal alone, the text would end after
  // "a".
  const std::string withNul("a\0b", 3);
  {
    SqlitePreferenceStore store(dir_.path());
    ASSERT_TRUE(store.Persistent());
    store.SetInt("max", INT_MAX);
    store.SetInt("min", INT_MIN);
    store.SetFloat("tenth", 0.1f);
    store.SetString("name", korean);
    store.SetString("nul", withNul);
    // Written as an int and then as a text, to show that the new type reaches the file along with
    // the new value.
    store.SetInt("retyped", 3);
    store.SetString("retyped", "now a text");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
  }
  SqlitePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.GetInt("max"), INT_MAX);
  EXPECT_EQ(reopened.GetInt("min"), INT_MIN);
  EXPECT_EQ(reopened.GetFloat("tenth"), 0.1f);  // exactly the float that was stored
  EXPECT_EQ(reopened.GetString("name"), korean);
  EXPECT_EQ(reopened.GetString("nul"), withNul);
  EXPECT_EQ(reopened.GetInt("retyped", -1), -1);
  EXPECT_EQ(reopened.GetString("retyped"), "now a text");
  EXPECT_FALSE(reopened.HasKey("gone"));

  reopened.DeleteAll();
  // The store that deleted everything is still open here, so the deletion has to be in the file
  // without waiting for a close.
  SqlitePreferenceStore third(dir_.path());
  EXPECT_FALSE(third.HasKey("max"));
}

TEST_F(SqlitePrefs, EveryChangeIsOnDiskBeforeTheProcessDies) {
  // The child opens its store after the fork and the parent opens its own only after waitpid, so
  // no SQLite connection is carried across the fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SqlitePreferenceStore store(dir_.path());
    store.SetInt("hearts", 4);
    // 100000 bytes do not fit in one database page, so this value is spread over several.
    store.SetString("log", std::string(100000, 'x'));
    store.SetFloat("volume", 0.75f);
    _exit(0);  // no destructor, no close: what a crash leaves behind
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  SqlitePreferenceStore store(dir_.path());
  EXPECT_EQ(store.GetInt("hearts"), 4);
  EXPECT_EQ(store.GetString("log"), std::string(100000, 'x'));
  EXPECT_EQ(store.GetFloat("volume"), 0.75f);
}

TEST_F(SqlitePrefs, OneRowPerKeyInAWalFile) {
  {
    SqlitePreferenceStore store(dir_.path() / "nested" / "deeper");  // missing directories are created
    store.SetInt("hearts", 3);
    store.SetInt("hearts", 4);
    EXPECT_TRUE(fs::exists(dir_.path() / "nested" / "deeper" / "prefs.db"));
  }
  // RawScalar opens File(), so the database is moved there first. The store was closed at the end
  // of the scope, and closing the last connection folds the WAL back into the main file, which can
  // then be moved alone.
  fs::rename(dir_.path() / "nested" / "deeper" / "prefs.db", File());
  // WAL mode is recorded in the database file, so a new connection reports the mode the store
  // chose.
  EXPECT_EQ(RawScalar("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(RawScalar("SELECT count(*) FROM prefs WHERE key = 'hearts'"), "1");
  EXPECT_EQ(RawScalar("SELECT type || ':' || value FROM prefs WHERE key = 'hearts'"), "int:4");
}

class DamagedPrefs : public SqlitePrefs, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedPrefs, FileIsMovedAsideNeverDeletedAndAFreshStoreStarts) {
  const std::string kind = GetParam();
  if (kind == "garbage") {
    Spit(File(), "this is not a database, but somebody's data all the same");
    // A journal belongs to its database, so it has to move aside under the same new name. Left
    // behind, it would lie beside the fresh file.
    Spit(dir_.path() / "prefs.db-wal", "stray wal");
  } else if (kind == "truncated") {
    {
      SqlitePreferenceStore store(dir_.path());
      for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(400, 'a' + i % 26));
    }
    // The 300 texts take at least 120,000 bytes and only 8192 are kept, so the file still begins
    // like a database but has lost most of its pages.
    fs::resize_file(File(), 2 * 4096);
  } else if (kind == "empty beside a journal") {
    // SQLite takes an empty file for a new database. Only the journal beside it shows that
    // something was lost.
    Spit(File(), "");
    Spit(dir_.path() / "prefs.db-wal", "stray wal");
  } else if (kind == "foreign table") {
    // A sound database whose table has the right name but other columns. It is moved aside like a
    // broken one, so its rows survive.
    RawSql("CREATE TABLE prefs (name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('x', 1);");
  }
  // Read before the store opens, to prove that the file moved aside is the same to the byte.
  const std::string before = Slurp(File());
  WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1700000000)));
  CaptureSink log;

  SqlitePreferenceStore store(dir_.path());

  const fs::path aside = dir_.path() / "prefs.db.corrupt-1700000000";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(Slurp(aside), before);
  if (kind == "garbage" || kind == "empty beside a journal") {
    EXPECT_EQ(Slurp(dir_.path() / "prefs.db.corrupt-1700000000-wal"), "stray wal");
  }
  int warnings = 0;
  for (auto& line : log.lines)
    if (line.level == LogLevel::Warning && line.text.find(File().string()) != std::string::npos &&
        line.text.find(aside.string()) != std::string::npos)
      ++warnings;
  // One damaged file gives exactly one warning, and that line names the place where the data now
  // lies.
  EXPECT_EQ(warnings, 1) << ::testing::PrintToString(log.Texts());

  EXPECT_TRUE(store.Persistent());
  // "key1" was among the keys of the truncated file; the new store starts empty and takes over
  // nothing from the old one.
  EXPECT_FALSE(store.HasKey("key1"));
  store.SetInt("hearts", 5);
  SqlitePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.GetInt("hearts"), 5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPrefs,
                         ::testing::Values("garbage", "truncated", "foreign table", "empty beside a journal"),
                         [](const auto& test) {
                           // gtest allows no spaces in test names, so "foreign table" becomes
                           // "foreign_table".
                           std::string n = test.param;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST_F(SqlitePrefs, TwoDamagedFilesInOneSecondAreBothKept) {
  WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1700000000)));
  Spit(File(), "first bad file");
  { SqlitePreferenceStore store(dir_.path()); }
  Spit(File(), "second bad file");
  { SqlitePreferenceStore store(dir_.path()); }
  EXPECT_EQ(Slurp(dir_.path() / "prefs.db.corrupt-1700000000"), "first bad file");
  // The clock stands still, so both files would get the same name. The second takes the suffix -1
  // and does not overwrite the first.
  EXPECT_EQ(Slurp(dir_.path() / "prefs.db.corrupt-1700000000-1"), "second bad file");
}

TEST_F(SqlitePrefs, AnUnreadableRowReadsAsAbsentAndStaysInTheFile) {
  { SqlitePreferenceStore store(dir_.path()); }
  // Written with raw SQL to get values the store's own setters would not write. "seven" is no
  // number, 99999999999 is beyond the int maximum of 2147483647, and "vector" is not a type the
  // store knows. Only "good" can be read.
  RawSql(
      "INSERT INTO prefs VALUES ('good', 'int', 7);"
      "INSERT INTO prefs VALUES ('wordy', 'int', 'seven');"
      "INSERT INTO prefs VALUES ('huge', 'int', 99999999999);"
      "INSERT INTO prefs VALUES ('odd', 'vector', 1);");
  CaptureSink log;
  SqlitePreferenceStore store(dir_.path());
  EXPECT_EQ(store.GetInt("good"), 7);
  for (const char* key : {"wordy", "huge", "odd"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
    bool warned = false;
    for (auto& line : log.lines)
      warned |= line.level == LogLevel::Warning && line.text.find(std::string("'") + key + "'") != std::string::npos;
    EXPECT_TRUE(warned) << key;
  }
  // All four rows are still there: a row that cannot be read is skipped and not deleted.
  EXPECT_EQ(RawScalar("SELECT count(*) FROM prefs"), "4");
  store.SetInt("wordy", 1);  // the game can write the key again
  SqlitePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.GetInt("wordy"), 1);
}

TEST_F(SqlitePrefs, NoUsableDirectoryKeepsValuesForThisRun) {
  // A plain file stands where a folder is needed, so "sub" cannot be created even by root. Taking
  // away access rights would not stop root.
  Spit(dir_.path() / "plain-file", "x");
  CaptureSink log;
  SqlitePreferenceStore store(dir_.path() / "plain-file" / "sub");
  EXPECT_FALSE(store.Persistent());
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines[0].level, LogLevel::Error);
  // Without a file, single values are still kept in memory for as long as the store lives.
  store.SetInt("hearts", 2);
  EXPECT_EQ(store.GetInt("hearts"), 2);
  EXPECT_EQ(Slurp(dir_.path() / "plain-file"), "x");
}

TEST_F(SqlitePrefs, ABatchSurvivesWholeOrNotAtAllWhenTheProcessIsKilled) {
  // The state and the log entry that records it must never be found apart.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    test_support::Child writer([&] {
      SqlitePreferenceStore store(dir_.path());
      // The file is kept from round to round, so each writer goes on from the last number saved.
      // In an empty store the first number is 1.
      for (int i = store.GetInt("spent") + 1;; ++i) {
        PreferenceBatch batch;
        // Each batch writes the number twice, as "spent" and as the end of "log". The padding runs
        // from 0 to 18000 bytes so that batches differ in size: for i = 9 it is 6000 e's followed
        // by "9".
        batch.SetInt("spent", i)
            .SetString("log", std::string(static_cast<size_t>(i % 7) * 3000, 'e') + std::to_string(i));
        // A refused batch ends the writer with 3, which the check of Wait below would show in
        // place of the kill.
        if (!store.Apply(batch)) return 3;
      }
    });
    ASSERT_TRUE(writer.started());
    // The waits grow from 20 ms to 97 ms over the twelve rounds, so the kills fall at different
    // points of the writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + round * 7));
    writer.Kill();
    EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
    SqlitePreferenceStore store(dir_.path());
    const int spent = store.GetInt("spent");
    const std::string log = store.GetString("log");
    // Zero means that the writer was killed before its first batch was saved; there is no number
    // to look for then.
    const std::string mark = spent ? std::to_string(spent) : "";
    ASSERT_GE(log.size(), mark.size());
    EXPECT_EQ(log.substr(log.size() - mark.size()), mark) << "spent " << spent << " but the log records another write";
  }
}

TEST_F(SqlitePrefs, AStoreThatCannotWriteFailsTheBatchAndKeepsItsValues) {
  {
    SqlitePreferenceStore store(dir_.path());
    store.SetString("state", "before");
  }
  // The store is read-only to the user who opens it.
  ASSERT_NO_FATAL_FAILURE(HandToOtherUser());
  ::chmod(File().c_str(), 0400);
  // The checks inside return a number each, because the result comes back here as a single status.
  const int status = test_support::RunAsOtherUser([&] {
    CaptureSink log;
    SqlitePreferenceStore store(dir_.path());
    // A store that can only be read still counts as persistent: its saved values are available,
    // and only changes are refused.
    if (!store.Persistent()) return 10;
    if (!log.Contains("Preference store " + File().string() +
                      " is read-only; nothing can be saved, and hearts and items cannot be spent"))
      return 11;
    PreferenceBatch batch;
    batch.SetString("state", "after").SetString("log", "entry");
    std::string why;
    if (store.Apply(batch, &why)) return 12;
    if (why.empty()) return 13;
    // Apply must not leave the new values in memory when the write fails, or the game would go on
    // with a state that is not in the file.
    if (store.GetString("state") != "before" || store.HasKey("log")) return 14;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10: no file, 11: no read-only line, 12: applied, 13: no reason, 14: cache changed";
  TakeBack();
  ::chmod(File().c_str(), 0600);
  SqlitePreferenceStore reopened(dir_.path());
  EXPECT_EQ(reopened.GetString("state"), "before");
}

TEST_F(SqlitePrefs, AStoreWithoutAFileRefusesEveryBatch) {
  Spit(dir_.path() / "plain-file", "x");
  CaptureSink log;
  SqlitePreferenceStore store(dir_.path() / "plain-file" / "sub");
  ASSERT_FALSE(store.Persistent());
  PreferenceBatch batch;
  batch.SetInt("hearts", 1);
  std::string why;
  // SetInt on such a store keeps the value for this run, but a batch promises to be saved, so it
  // is refused and "hearts" stays absent.
  EXPECT_FALSE(store.Apply(batch, &why));
  EXPECT_EQ(why, "the store has no file, so nothing would survive this run");
  EXPECT_FALSE(store.HasKey("hearts"));
}

TEST_F(SqlitePrefs, TheStoreAndItsJournalsAreOwnerOnlyWhateverTheUmask) {
  // With a umask of 0 the system takes no bits away, so the modes checked below are the ones the
  // store itself asks for.
  const mode_t oldMask = ::umask(0);
  {
    SqlitePreferenceStore store(dir_.path() / "fresh");
    // The write makes sure that the -wal and -shm files exist. SQLite normally removes them when
    // the last connection closes, so they are checked while the store is open.
    store.SetInt("hearts", 5);
    EXPECT_EQ(platform_test::FileMode(dir_.path() / "fresh"), 0700);
    for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) {
      EXPECT_EQ(platform_test::FileMode(dir_.path() / "fresh" / name), 0600) << name;
    }
  }
  ::umask(oldMask);
  // A store left readable by an older version is made owner-only when opened.
  ::chmod((dir_.path() / "fresh" / "prefs.db").c_str(), 0644);
  CaptureSink log;
  SqlitePreferenceStore reopened(dir_.path() / "fresh");
  EXPECT_EQ(platform_test::FileMode(dir_.path() / "fresh" / "prefs.db"), 0600);
  EXPECT_TRUE(log.Contains("File " + (dir_.path() / "fresh" / "prefs.db").string() +
                           " was open to other users (mode 0644); made it owner-only"));
  // Narrowing the mode leaves the contents alone.
  EXPECT_EQ(reopened.GetInt("hearts"), 5);
}

// What another user may have put where the store goes: never followed, never read, moved aside.
TEST_F(SqlitePrefs, ALinkOrAPlantedFileInPlaceOfTheStoreIsMovedAsideUnfollowed) {
  const fs::path victim = dir_.path() / "victim.db";
  struct Case {
    const char* name;
    // Called later, once the round has cleared the folder and made its victim.
    std::function<void()> plant;
    fs::path planted;
  };
  // The last two would hang a store that simply opened and read them: a FIFO waits for a writer,
  // and /dev/zero never ends.
  const std::vector<Case> cases = {
      {"link to a database", [&] { fs::create_symlink(victim, File()); }, File()},
      {"link as the journal", [&] { fs::create_symlink(victim, dir_.path() / "prefs.db-wal"); },
       dir_.path() / "prefs.db-wal"},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }, File()},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", File()); }, File()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(dir_.path())) fs::remove(e.path());
    {
      SqlitePreferenceStore other(dir_.path());
      other.SetString("secret", "someone else's");
    }
    // The victim is a working database with a "secret" in it, so following the link would succeed
    // and be noticed.
    fs::rename(File(), victim);
    // Clears any journals left under the store's names, so that the planted file is the only thing
    // in its place.
    for (const char* j : {"-wal", "-shm"}) fs::remove(dir_.path() / (std::string("prefs.db") + j));
    ::chmod(victim.c_str(), 0644);
    const std::string before = Slurp(victim);
    c.plant();
    WallClock::Set(WallClock::TimePoint(std::chrono::seconds(1700000000)));
    CaptureSink log;
    {
      SqlitePreferenceStore store(dir_.path());
      EXPECT_TRUE(store.Persistent());
      EXPECT_FALSE(store.HasKey("secret")) << "nothing read through the link";
      store.SetInt("hearts", 3);
    }
    EXPECT_EQ(Slurp(victim), before) << "the file a link points to is never written";
    EXPECT_EQ(platform_test::FileMode(victim), 0644) << "nor its mode changed";
    // The suffix goes on the file that was planted and not always on the database: for the journal
    // it is prefs.db-wal.untrusted-1700000000.
    const fs::path aside = c.planted.string() + ".untrusted-1700000000";
    // symlink_status looks at the link itself, where a plain exists would follow it to its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(aside))) << aside;
    EXPECT_TRUE(AnyLineStartsWith(log, "Preference store file " + c.planted.string() + " is not used ("))
        << ::testing::PrintToString(log.Texts());
    // Opens the folder once more: the fresh store that took the planted file's place kept its
    // value.
    EXPECT_EQ(SqlitePreferenceStore(dir_.path()).GetInt("hearts"), 3);
  }
}

TEST_F(SqlitePrefs, AStoredTextOverTheLimitReadsAsAbsentAndStaysInTheFile) {
  { SqlitePreferenceStore store(dir_.path()); }
  // The database builds the text itself, one byte over the limit, so the SQL sent to it stays
  // short.
  RawSql("INSERT INTO prefs VALUES ('huge', 'string', CAST(zeroblob(" +
         std::to_string(PreferenceStore::kMaxValueBytes + 1) +
         ") AS TEXT));"
         "INSERT INTO prefs VALUES ('fine', 'string', 'ok');");
  CaptureSink log;
  SqlitePreferenceStore store(dir_.path());
  EXPECT_FALSE(store.HasKey("huge"));
  // The row that is too long does not keep the others from loading.
  EXPECT_EQ(store.GetString("fine"), "ok");
  EXPECT_TRUE(log.Contains("Preference 'huge' in " + File().string() +
                           " has an unreadable value (type 'string'); it reads as absent"));
  EXPECT_EQ(RawScalar("SELECT count(*) FROM prefs"), "2");
}

// Homes on linked paths are common: a link on the way to the folder, or the folder itself, is followed, and the store
// in it is an ordinary one (nothing moved aside, its values kept).
TEST_F(SqlitePrefs, LinksInTheFoldersOnTheWayAreFollowed) {
  const fs::path real = dir_.path() / "disk" / "home" / "yorla";
  struct Case {
    const char* name;
    std::function<fs::path()> link;  // makes the links, returns the prefs folder as the game is given it
  };
  const std::vector<Case> cases = {
      {"a linked parent",
       [&] {
         fs::create_directory_symlink(dir_.path() / "disk" / "home", dir_.path() / "home");
         return dir_.path() / "home" / "yorla";
       }},
      {"the folder itself a link",
       [&] {
         fs::create_directory_symlink(real, dir_.path() / "yorla");
         return dir_.path() / "yorla";
       }},
      {"a chain of links",
       [&] {
         // The second link runs through the first: second leads to first/home and first to disk,
         // so second/yorla ends at disk/home/yorla.
         fs::create_directory_symlink(dir_.path() / "disk", dir_.path() / "first");
         fs::create_directory_symlink(dir_.path() / "first" / "home", dir_.path() / "second");
         return dir_.path() / "second" / "yorla";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and not what it leads to, so each case starts from an empty
    // folder.
    for (auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
    fs::create_directories(real);
    { SqlitePreferenceStore(real).SetString("log", "waiting entries"); }
    const fs::path folder = c.link();
    CaptureSink log;
    {
      SqlitePreferenceStore store(folder);
      EXPECT_TRUE(store.Persistent());
      EXPECT_EQ(store.GetString("log"), "waiting entries");
      store.SetInt("hearts", 4);
    }
    EXPECT_EQ(SqlitePreferenceStore(folder).GetInt("hearts"), 4);
    // Read by the real path as well: the value went into the existing store and not into a new one
    // made elsewhere.
    EXPECT_EQ(SqlitePreferenceStore(real).GetInt("hearts"), 4);
    for (auto& e : fs::directory_iterator(real)) {
      EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
      EXPECT_EQ(e.path().filename().string().find(".untrusted-"), std::string::npos) << e.path();
    }
    // Only Error lines are ruled out here; lines of other levels may appear.
    for (auto& line : log.lines) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  }
}

// A store that cannot be opened says nothing of what it holds: it stays where it is, untouched, and the run keeps its
// values in memory with one Error line (every batch then fails, so nothing is spent that only memory remembers).
TEST_F(SqlitePrefs, AStoreThatCannotBeOpenedIsNeverTakenForDamaged) {
  { SqlitePreferenceStore(dir_.path()).SetString("log", "waiting entries"); }
  const std::string before = Slurp(File());
  // Unreadable to the user who opens it.
  ASSERT_NO_FATAL_FAILURE(HandToOtherUser());
  ::chmod(File().c_str(), 0000);
  const int status = test_support::RunAsOtherUser([&] {
    CaptureSink log;
    SqlitePreferenceStore store(dir_.path());
    // Unlike the read-only store above, this one cannot even be read, so it must not claim to be
    // persistent.
    if (store.Persistent()) return 10;
    int errors = 0;
    for (auto& line : log.lines)
      if (line.level == LogLevel::Error &&
          line.text.rfind("Preference store " + File().string() + " cannot be opened (", 0) == 0)
        ++errors;
    if (errors != 1) return 11;
    PreferenceBatch batch;
    batch.SetString("log", "more");
    // A batch that went through would replace entries the store could not see, and they are still
    // waiting in the file.
    if (store.Apply(batch)) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0) << "10: opened, 11: not one Error line, 12: a batch applied";
  // Looks for the name given to damaged files, since being locked out must not be taken for
  // damage.
  for (auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
  // Owner and mode have to be restored before the file can be read again and compared with its
  // earlier bytes.
  TakeBack();
  ::chmod(File().c_str(), 0600);
  EXPECT_EQ(Slurp(File()), before);
  EXPECT_EQ(SqlitePreferenceStore(dir_.path()).GetString("log"), "waiting entries");
}

}  // namespace
}  // namespace engine
