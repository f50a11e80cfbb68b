#pragma once
#include <filesystem>
#include <string>
#include <unordered_set>

#include "engine/platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The preference store of the game: one SQLite file "prefs.db" in a directory, WAL journal, one row per
/// key (key, type, value). Every change is written through at once, each single change or batch in its own
/// transaction, so a crash keeps either the old values or the new ones, never half of them. Reads come from a
/// cache loaded at open. Main thread only.
///
/// The file is created owner-only (0600; an existing one open to others is made so) and opened only as a plain
/// file of this user: a link or a planted file in its place (or in place of its -wal or -shm) is logged and moved
/// aside as "prefs.db.untrusted-<unix time>", never followed. Links in the folders above it are followed: the store
/// lives under the folder's resolved name. A stored text over kMaxValueBytes reads as absent (HoldsUnreadable says
/// so) and stays in the file.
///
/// Never throws and never crashes on a bad file: a damaged "prefs.db" (not an SQLite database, or not laid out as
/// ours) is logged, moved aside as "prefs.db.corrupt-<unix time>" (its -wal and -shm with it) and replaced by a
/// fresh store. One that cannot be opened (no permission, I/O trouble) says nothing of its content and stays where
/// it is. When no file can be used (that one, or a directory that is not writable), the store keeps its
/// values in memory for this run and says so in the log; single changes then last for this run, and every
/// Apply fails, since nothing it writes would survive. A read-only file is said so once in the log.
class SqlitePreferenceStore final : public PreferenceStore {
 public:
  /// Opens or creates `dir`/"prefs.db", creating `dir` when it is missing.
  explicit SqlitePreferenceStore(const std::filesystem::path& dir);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  /// The store's file, under its folder's resolved name.
  const std::filesystem::path& File() const { return file_; }
  /// False when changes last only for this run (no usable file).
  bool Persistent() const { return db_ != nullptr; }
  bool HoldsUnreadable(std::string_view key) const override;

 protected:
  const PreferenceValue* Find(std::string_view key) const override;
  void Put(std::string_view key, PreferenceValue value) override;
  void Erase(std::string_view key) override;
  void EraseAll() override;
  bool Commit(const std::vector<PreferenceChange>& changes, std::string* why) override;

 private:
  enum class OpenResult { Ok, Damaged, Unavailable };
  OpenResult Open(std::string* why);
  bool TableExists();
  /// Fills the cache from the table; an SQLite result code.
  int LoadRows();
  void Close();
  /// Runs a prepared statement to completion and resets it; logs a failed write.
  void Run(sqlite3_stmt* stmt, std::string_view what);
  /// Runs a statement and resets it; the SQLite result code.
  static int Step(sqlite3_stmt* stmt);
  sqlite3_stmt* BindUpsert(std::string_view key, const PreferenceValue& value);
  sqlite3_stmt* BindDelete(std::string_view key);
  sqlite3_stmt* BindRename(std::string_view from, std::string_view to);
  void CacheSet(std::string_view key, PreferenceValue value);
  void CacheErase(std::string_view key);
  void CacheRename(std::string_view from, std::string_view to);

  std::filesystem::path file_;
  PreferenceMap cache_;
  // Keys whose rows are in the file but read as absent.
  std::unordered_set<std::string, PreferenceKeyHash, std::equal_to<>> unreadable_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* rename_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace engine
