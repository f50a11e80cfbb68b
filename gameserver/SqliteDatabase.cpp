#include "gameserver/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace gameserver {
namespace {

std::string Why(int err) { return std::strerror(err); }

/// Leaves `path` readable by its owner alone: created so when `create` and it is missing, narrowed (and logged)
/// when it was wider. Opened without following a link, and changed on the open file.
void KeepToOwner(const std::filesystem::path& path, bool create) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) {
    if (errno == ENOENT && !create) return;
    throw SqlError(SqlError::Kind::Other, "cannot open " + path.string() + ": " + Why(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
    if (::fchmod(fd, st.st_mode & 0700) == 0)
      std::fprintf(stderr, "yorla-server: %s could be read by others (mode %03o); it is now %03o\n", path.c_str(),
                   static_cast<unsigned>(st.st_mode & 0777), static_cast<unsigned>(st.st_mode & 0700));
    else
      std::fprintf(stderr, "yorla-server: %s can be read by others (mode %03o) and cannot be narrowed: %s\n",
                   path.c_str(), static_cast<unsigned>(st.st_mode & 0777), Why(errno).c_str());
  }
  ::close(fd);
}

/// Takes FILE.lock for this process (held while the descriptor is open, however idle the server is), or throws
/// naming the process that holds it.
int LockStore(const std::filesystem::path& file) {
  const std::string path = file.string() + ".lock";
  KeepToOwner(path, true);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw SqlError(SqlError::Kind::Other, "cannot open the lock file " + path + ": " + Why(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : "";
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    ::close(fd);
    if (err == EWOULDBLOCK)
      throw SqlError(SqlError::Kind::Other, file.string() + " is in use by another yorla-server (" +
                                                (holder.empty() ? "" : "process " + holder + ", ") + "lock file " +
                                                path + ")");
    throw SqlError(SqlError::Kind::Other, "cannot lock " + path + ": " + Why(err));
  }
  const std::string me = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, me.data(), me.size(), 0) != static_cast<ssize_t>(me.size()))
    std::fprintf(stderr, "yorla-server: cannot write the process id into %s: %s\n", path.c_str(), Why(errno).c_str());
  return fd;
}

/// The lock files this process holds, by path, with how many of its openings hold each: a second server is
/// another process, while one process may open its file again (a test, a restart in place).
struct HeldLocks {
  std::mutex mutex;
  std::unordered_map<std::string, std::pair<int, int>> fdAndCount;
};
HeldLocks& Held() {
  static HeldLocks held;
  return held;
}

void Hold(const std::filesystem::path& file) {
  HeldLocks& held = Held();
  std::lock_guard lock(held.mutex);
  const std::string key = std::filesystem::weakly_canonical(file).string();
  auto it = held.fdAndCount.find(key);
  if (it == held.fdAndCount.end()) it = held.fdAndCount.emplace(key, std::make_pair(LockStore(file), 0)).first;
  ++it->second.second;
}

void Release(const std::filesystem::path& file) {
  HeldLocks& held = Held();
  std::lock_guard lock(held.mutex);
  const auto it = held.fdAndCount.find(std::filesystem::weakly_canonical(file).string());
  if (it == held.fdAndCount.end() || --it->second.second > 0) return;
  ::close(it->second.first);
  held.fdAndCount.erase(it);
}

}  // namespace

class SqliteConnection : public SqlConnection {
 public:
  SqliteConnection(const std::filesystem::path& file, bool fullSync) {
    const int rc = sqlite3_open_v2(
        file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    if (rc != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqlError(SqlError::Kind::Other, "cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec(fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
  }
  ~SqliteConnection() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    sqlite3_stmt* stmt = Prepare(sql, params);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) continue;
      if (rc == SQLITE_DONE) break;
      Fail(stmt, rc);
    }
    // Without the reset the statement could keep its read open, and the next bind on it would
    // fail.
    sqlite3_reset(stmt);
    return sqlite3_changes(db_);
  }

  SqlRows Query(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    sqlite3_stmt* stmt = Prepare(sql, params);
    SqlRows rows;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail(stmt, rc);
      std::vector<SqlValue> values;
      values.reserve(static_cast<std::size_t>(columns));
      for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_NULL: values.emplace_back(nullptr); break;
          case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i))); break;
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
          }
        }
      }
      rows.emplace_back(std::move(values));
    }
    sqlite3_reset(stmt);
    return rows;
  }

  std::string_view ForUpdate() const override { return ""; }

  /// False once a transaction has ended, whether by COMMIT, ROLLBACK or an error that rolled it back.
  bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
  sqlite3* handle() const { return db_; }

 private:
  sqlite3_stmt* Prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      std::string key(sql);
      sqlite3_stmt* stmt = nullptr;
      const int rc = sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr);
      if (rc != SQLITE_OK) throw SqlError(SqlError::Kind::Other, std::string(sqlite3_errmsg(db_)) + " in: " + key);
      it = statements_.emplace(std::move(key), stmt).first;
    }
    sqlite3_stmt* stmt = it->second;
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int at = static_cast<int>(i) + 1;
      const SqlValue& v = params[i];
      if (const auto* n = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(stmt, at, *n);
      else if (const auto* s = std::get_if<std::string>(&v))
        sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_null(stmt, at);
    }
    return stmt;
  }

  [[noreturn]] void Fail(sqlite3_stmt* stmt, int rc) {
    // Copied before the reset, as later calls on the connection can replace the message.
    const std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
      throw SqlError(SqlError::Kind::Unique, why);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw SqlError(SqlError::Kind::Retry, why);
    throw SqlError(SqlError::Kind::Other, why);
  }

  sqlite3* db_ = nullptr;
  StatementCache<sqlite3_stmt*> statements_;
};

/// A writer waiting for its work to be run, on its own stack until it is done.
struct SqliteDatabase::Pending {
  explicit Pending(const std::function<void(SqlConnection&)>& w) : work(&w) {}
  const std::function<void(SqlConnection&)>* work;
  std::exception_ptr error;
  bool done = false;
  /// Handed the lead by the writer before it: run the queue.
  bool lead = false;
  std::condition_variable wake;
};

SqliteDatabase::SqliteDatabase(std::filesystem::path file, std::size_t connections, bool fullSync, bool owner)
    : file_(std::move(file)), fullSync_(fullSync) {
  if (owner) {
    Hold(file_);
    owner_ = true;
    // SQLite gives its log and shared-memory files the main file's mode, so this covers them as they come.
    KeepToOwner(file_, true);
    for (const char* suffix : {"-wal", "-shm"}) KeepToOwner(file_.string() + suffix, false);
  }
  try {
    writer_ = std::make_unique<SqliteConnection>(file_, fullSync_);
    readers_ = std::make_unique<ConnectionPool<SqliteConnection>>(
        connections, [this] { return std::make_unique<SqliteConnection>(file_, fullSync_); });
    if (owner) {
      writer_->Exec("PRAGMA wal_autocheckpoint=0");
      sqlite3_wal_hook(
          writer_->handle(),
          [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= checkpointPages) {
              auto* db = static_cast<SqliteDatabase*>(self);
              std::lock_guard lock(db->checkpointMutex_);
              db->checkpointDue_ = true;
              db->checkpointWanted_.notify_one();
            }
            return SQLITE_OK;
          },
          this);
      checkpointer_ = std::thread([this] { Checkpoints(); });
    }
  } catch (...) {
    if (owner_) Release(file_);
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard lock(checkpointMutex_);
      stopping_ = true;
    }
    checkpointWanted_.notify_one();
    checkpointer_.join();
  }
  readers_.reset();
  writer_.reset();
  if (owner_) Release(file_);
}

void SqliteDatabase::Checkpoints() {
  std::unique_ptr<SqliteConnection> own;
  try {
    own = std::make_unique<SqliteConnection>(file_, fullSync_);
  } catch (const SqlError& e) {
    std::fprintf(stderr, "yorla-server: no checkpoints of %s: %s\n", file_.c_str(), e.what());
    return;
  }
  std::unique_lock lock(checkpointMutex_);
  for (;;) {
    checkpointWanted_.wait(lock, [&] { return checkpointDue_ || stopping_; });
    if (stopping_) return;
    checkpointDue_ = false;
    lock.unlock();
    // Passive: it copies what no reader still needs and never blocks a writer or a reader.
    const int rc = sqlite3_wal_checkpoint_v2(own->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
      std::fprintf(stderr, "yorla-server: checkpoint of %s failed: %s\n", file_.c_str(), sqlite3_errmsg(own->handle()));
    lock.lock();
  }
}

void SqliteDatabase::Read(const std::function<void(SqlConnection&)>& work) {
  auto lease = readers_->Take();
  lease->Exec("BEGIN");
  try {
    work(*lease);
    lease->Exec("COMMIT");
  } catch (...) {
    try {
      lease->Exec("ROLLBACK");
    } catch (const SqlError&) {
      lease.Discard();  // a connection that cannot roll back is not reused
    }
    throw;
  }
}

void SqliteDatabase::Write(const std::function<void(SqlConnection&)>& work) {
  Pending me(work);
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&me);
  if (!leading_)
    leading_ = me.lead = true;
  else
    me.wake.wait(lock, [&] { return me.done || me.lead; });
  // The leader is first in the queue and takes what has gathered behind it. It goes on with the groups that gather
  // while it works, up to a few, rather than wake another writer to lead: a handover costs a thread switch that
  // nobody writes in.
  for (int round = 0; me.lead && round < maxRounds && !queue_.empty(); ++round) {
    std::vector<Pending*> group;
    while (!queue_.empty() && group.size() < maxGroup) {
      group.push_back(queue_.front());
      queue_.pop_front();
    }
    lock.unlock();
    RunGroup(group);
    lock.lock();
    for (Pending* p : group) {
      p->done = true;
      if (p != &me) p->wake.notify_one();
    }
  }
  if (me.lead) {
    if (queue_.empty()) {
      leading_ = false;
    } else {
      queue_.front()->lead = true;
      queue_.front()->wake.notify_one();
    }
  }
  lock.unlock();
  if (me.error) std::rethrow_exception(me.error);
}

void SqliteDatabase::RunGroup(const std::vector<Pending*>& group) {
  SqliteConnection& c = *writer_;
  const auto abandon = [&](std::exception_ptr error) {
    for (Pending* p : group) p->error = error;
    if (!c.InTransaction()) return;
    try {
      c.Exec("ROLLBACK");
    } catch (const SqlError&) {
    }
  };
  const auto undo = [&] {
    try {
      c.Exec("ROLLBACK TO work");
      c.Exec("RELEASE work");
      return true;
    } catch (const SqlError&) {
      return false;
    }
  };
  try {
    c.Exec("BEGIN IMMEDIATE");
  } catch (...) {
    abandon(std::current_exception());
    return;
  }
  const bool alone = group.size() == 1;
  for (Pending* p : group) {
    try {
      if (!alone) c.Exec("SAVEPOINT work");
      (*p->work)(c);
      if (!alone) c.Exec("RELEASE work");
    } catch (...) {
      p->error = std::current_exception();
      if (alone) return abandon(p->error);
      // Some errors (a full disk, an I/O error) end the whole transaction: the works before this one go with it.
      if (!c.InTransaction() || !undo()) return abandon(p->error);
    }
  }
  try {
    c.Exec("COMMIT");
  } catch (...) {
    abandon(std::current_exception());
  }
}

}  // namespace gameserver
