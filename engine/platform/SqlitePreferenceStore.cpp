/*
 * Keeps preferences in an SQLite file and answers reads from an in-memory map. The constructor
 * prepares the folder and the file, then Open checks header and integrity, loads the rows, and
 * only after that writes the schema and prepares the statements that later calls reuse. Put and
 * Erase change the cache even when their write failed, while Commit changes it only after its
 * transaction succeeded. A null db_ means no file could be used, and the writing methods test for
 * it first.
 */
#include "engine/platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <limits>
#include <optional>

#include "engine/log/Log.h"
#include "engine/platform/PrivateDatabase.h"
#include "engine/platform/PrivateFiles.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// These tags are stored in the type column, so changing one makes rows already saved under it read
// as absent.
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text.empty() ? sqlite3_errstr(rc) : text;
}

// Only what SQLite finds inside the file (garbage, a foreign schema) makes it damaged. A file it cannot reach (no
// permission, a link on the way, I/O trouble, lock contention, no memory) may be perfectly good: it stays where it is.
bool SaysNothingOfTheFile(int rc) {
  // Extended codes keep their primary code in the low byte: SQLITE_IOERR_READ, 266, masks to 10,
  // which is SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_NOLFS:
    case SQLITE_PROTOCOL: return true;
    default: return false;
  }
}

// Takes the length from SQLite instead of looking for a terminator, so text with zero bytes inside
// comes back whole. NULL and a zero-length blob both give an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
  const int n = sqlite3_column_bytes(stmt, col);
  return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

// Accepts a row only when its type tag and SQLite's own storage class agree, and leaves `out`
// alone otherwise. It reads column 2, so the query must select the value third.
bool DecodeRow(sqlite3_stmt* stmt, std::string_view type, PreferenceValue* out) {
  const int storage = sqlite3_column_type(stmt, 2);
  if (type == kTypeInt && storage == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
    // Without this test a stored 2147483648 would wrap to -2147483648 instead of reading as
    // absent.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    *out = static_cast<int>(v);
    return true;
  }
  if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
    *out = static_cast<float>(sqlite3_column_double(stmt, 2));
    return true;
  }
  if (type == kTypeString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
    if (static_cast<size_t>(sqlite3_column_bytes(stmt, 2)) > PreferenceStore::kMaxValueBytes) return false;
    *out = ColumnText(stmt, 2);
    return true;
  }
  return false;
}
}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(const fs::path& dir) : file_(dir / "prefs.db") {
  std::string why;
  if (!EnsurePrivateDirectory(dir, &why)) {
    Log::Error("Preference store " + file_.string() + " cannot be created (" + why +
               "); preferences will last only this run");
    return;
  }
  // SQLITE_OPEN_NOFOLLOW in Open refuses symbolic links, so links in the folders above have to be
  // resolved beforehand.
  file_ = InResolvedFolder(file_);
  SecurePrivateDatabase(file_, "Preference store");
  OpenResult result = Open(&why);
  if (result == OpenResult::Damaged) {
    const fs::path aside = MoveCorruptFileAside(file_, {"-wal", "-shm"});
    if (aside.empty()) {
      Log::Error("Preference store file " + file_.string() + " is damaged (" + why +
                 ") and could not be moved aside; preferences will last only this run");
      return;
    }
    Log::Warning("Preference store file " + file_.string() + " is damaged (" + why + "); moved it to " +
                 aside.string() + " and started a fresh store");
    // Tried only once more: a second Damaged ends in the error below, without another move.
    result = Open(&why);
  }
  // Any result but Ok leaves db_ null, which is what limits later changes to the cache.
  if (result != OpenResult::Ok)
    Log::Error("Preference store " + file_.string() + " cannot be opened (" + why +
               "); preferences will last only this run");
  else if (sqlite3_db_readonly(db_, "main") == 1)
    Log::Error("Preference store " + file_.string() +
               " is read-only; nothing can be saved, and hearts and items cannot be spent");
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open(std::string* why) {
  std::error_code ec;
  // Taken before sqlite3_open_v2, which may create the file. When the file was absent, `fail`
  // reports Unavailable whatever the code, so nothing is moved aside.
  const bool existed = fs::exists(file_, ec);
  if (existed) {
    std::string unreadable;
    if (auto problem = DatabaseHeaderProblem(file_, &unreadable)) {
      *why = *problem;
      return OpenResult::Damaged;
    }
    if (!unreadable.empty()) {
      *why = unreadable;
      return OpenResult::Unavailable;
    }
  }
  int rc =
      sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  // The message is copied before Close because it belongs to the connection. Close is needed even
  // when opening failed, since SQLite usually hands back a connection then too, and the cache is
  // cleared because LoadRows may have filled part of it.
  auto fail = [&](int code) {
    *why = ErrorText(db_, code);
    Close();
    cache_.clear();
    return (!existed || SaysNothingOfTheFile(code)) ? OpenResult::Unavailable : OpenResult::Damaged;
  };
  if (rc != SQLITE_OK) return fail(rc);
  // A lock held by another connection is waited for up to 2000 ms before a call gives SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 2000);
  sqlite3_extended_result_codes(db_, 1);

  // Only reads until the file is known to be ours and sound: a file moved aside keeps every byte it had.
  sqlite3_stmt* check = nullptr;
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) return fail(rc);
  // A sound file answers with a single row "ok"; otherwise the first row describes a problem, and
  // that text goes into `why`.
  rc = sqlite3_step(check);
  const std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : std::string();
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
  if (verdict != "ok") {
    *why = "integrity check: " + verdict;
    Close();
    cache_.clear();
    return OpenResult::Damaged;
  }
  // A foreign prefs table without the selected columns fails here with SQLITE_ERROR, which counts
  // as Damaged for a file that existed, before the setup below has written anything.
  if (TableExists() && (rc = LoadRows()) != SQLITE_OK) return fail(rc);

  // FULL: a value reported written survives a power cut too, not only a crash of the game.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);";
  if ((rc = sqlite3_exec(db_, setup, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  const char* upsert =
      "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
  if ((rc = sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs", -1, &deleteAll_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "UPDATE prefs SET key = ?2 WHERE key = ?1", -1, &rename_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr)) != SQLITE_OK ||
      (rc = sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr)) != SQLITE_OK)
    return fail(rc);
  return OpenResult::Ok;
}

bool SqlitePreferenceStore::TableExists() {
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &st,
                         nullptr) == SQLITE_OK)
    found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

int SqlitePreferenceStore::LoadRows() {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // A table declared without NOT NULL on its key can hold NULL keys, and such a row has no name
    // to be cached under.
    if (sqlite3_column_type(select, 0) == SQLITE_NULL) continue;
    std::string key = ColumnText(select, 0);
    const std::string type = ColumnText(select, 1);
    PreferenceValue value;
    if (!DecodeRow(select, type, &value)) {
      // The row stays in the file untouched; the key reads as absent until the game sets it again.
      Log::Warning("Preference '" + key + "' in " + file_.string() + " has an unreadable value (type '" + type +
                   "'); it reads as absent");
      unreadable_.insert(std::move(key));
      continue;
    }
    cache_.insert_or_assign(std::move(key), std::move(value));
  }
  sqlite3_finalize(select);
  // An error in mid-read is returned although some rows are already cached; Open then discards
  // them.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Statements go first because sqlite3_close refuses a connection that still has some. Finalizing
// null does nothing, so this also works after a partly finished Open, and running it twice is
// harmless.
void SqlitePreferenceStore::Close() {
  for (sqlite3_stmt** s : {&upsert_, &delete_, &deleteAll_, &rename_, &begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqlitePreferenceStore::Run(sqlite3_stmt* stmt, std::string_view what) {
  const int rc = Step(stmt);
  if (rc != SQLITE_DONE)
    Log::Warning("Preference store " + file_.string() + " could not save " + std::string(what) + " (" +
                 ErrorText(db_, rc) + "); the change lasts only this run");
}

// The pointer leads into the cache, so erasing or renaming the key leaves it dangling.
const PreferenceValue* SqlitePreferenceStore::Find(std::string_view key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

sqlite3_stmt* SqlitePreferenceStore::BindUpsert(std::string_view key, const PreferenceValue& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view need not outlive this call.
  // The type tags are constants and can be bound as SQLITE_STATIC.
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int>(&value)) {
    sqlite3_bind_text(upsert_, 2, kTypeInt, -1, SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 3, *i);
  } else if (auto* f = std::get_if<float>(&value)) {
    sqlite3_bind_text(upsert_, 2, kTypeFloat, -1, SQLITE_STATIC);
    // A finite float fits a double exactly, so the cast back in DecodeRow restores the same value.
    sqlite3_bind_double(upsert_, 3, *f);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_text(upsert_, 2, kTypeString, -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  return upsert_;
}

sqlite3_stmt* SqlitePreferenceStore::BindDelete(std::string_view key) {
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return delete_;
}

sqlite3_stmt* SqlitePreferenceStore::BindRename(std::string_view from, std::string_view to) {
  sqlite3_bind_text(rename_, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(rename_, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
  return rename_;
}

bool SqlitePreferenceStore::HoldsUnreadable(std::string_view key) const { return unreadable_.contains(key); }

// Lifts the unreadable mark too, since the new value takes the place of the one that could not be
// read. A std::string key is built only when the key is new.
void SqlitePreferenceStore::CacheSet(std::string_view key, PreferenceValue value) {
  if (auto u = unreadable_.find(key); u != unreadable_.end()) unreadable_.erase(u);
  auto it = cache_.find(key);
  if (it != cache_.end())
    it->second = std::move(value);
  else
    cache_.emplace(std::string(key), std::move(value));
}

void SqlitePreferenceStore::CacheErase(std::string_view key) {
  if (auto u = unreadable_.find(key); u != unreadable_.end()) unreadable_.erase(u);
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
}

// Carries over whichever state the key has. An unreadable key moves only its mark, as the renamed
// row keeps its stored value; a key with neither state changes nothing.
void SqlitePreferenceStore::CacheRename(std::string_view from, std::string_view to) {
  if (auto u = unreadable_.find(from); u != unreadable_.end()) {
    unreadable_.erase(u);
    unreadable_.emplace(to);
  }
  if (auto it = cache_.find(from); it != cache_.end()) {
    // Moved out before the erase, which would destroy it.
    PreferenceValue moved = std::move(it->second);
    cache_.erase(it);
    CacheSet(to, std::move(moved));
  }
}

void SqlitePreferenceStore::Put(std::string_view key, PreferenceValue value) {
  // The write comes before CacheSet because that call moves `value` away.
  if (db_) Run(BindUpsert(key, value), '\'' + std::string(key) + '\'');
  CacheSet(key, std::move(value));
}

void SqlitePreferenceStore::Erase(std::string_view key) {
  if (db_) Run(BindDelete(key), "the removal of '" + std::string(key) + "'");
  CacheErase(key);
}

// The reset lets the statement run again and ends its hold on the database; clearing the bindings
// keeps one call's values out of the next. The code returned is the one from the step itself.
int SqlitePreferenceStore::Step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

// Runs the changes in order within one transaction. In a change, renameTo wins over value, and one
// with neither removes its key. With a = 3 and no b, renaming a to b and then setting a to 5
// leaves b = 3 and a = 5.
bool SqlitePreferenceStore::Commit(const std::vector<PreferenceChange>& changes, std::string* why) {
  if (!db_) {
    if (why) *why = "the store has no file, so nothing would survive this run";
    return false;
  }
  // BEGIN IMMEDIATE asks for the write lock at once, so another writer is met here and not halfway
  // through the batch.
  int rc = Step(begin_);
  if (rc == SQLITE_DONE) {
    for (const PreferenceChange& c : changes) {
      // A rename onto a key that holds a row meets the primary key, and the whole batch is refused.
      rc = Step(c.renameTo ? BindRename(c.key, *c.renameTo)
                : c.value  ? BindUpsert(c.key, *c.value)
                           : BindDelete(c.key));
      if (rc != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE) rc = Step(commit_);
    // A failed COMMIT may leave the transaction open; the cache keeps the old values either way.
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db_)) Step(rollback_);
  }
  if (rc != SQLITE_DONE) {
    if (why) *why = ErrorText(db_, rc);
    return false;
  }
  // Same order and same choice of action as the loop above, so that the cache ends up matching the
  // file.
  for (const PreferenceChange& c : changes) {
    if (c.renameTo)
      CacheRename(c.key, *c.renameTo);
    else if (c.value)
      CacheSet(c.key, *c.value);
    else
      CacheErase(c.key);
  }
  return true;
}

void SqlitePreferenceStore::EraseAll() {
  if (db_) Run(deleteAll_, "the removal of every key");
  // Memory is emptied even when the delete failed; rows still in the file are then loaded again on
  // the next run.
  cache_.clear();
  unreadable_.clear();
}

}  // namespace engine
