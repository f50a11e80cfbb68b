#include "gameserver/SqliteDatabase.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace gameserver {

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

 private:
  sqlite3_stmt* Prepare(std::string_view sql, const std::vector<SqlValue>& params) {
    std::string key(sql);
    auto it = statements_.find(key);
    if (it == statements_.end()) {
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
    const std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
      throw SqlError(SqlError::Kind::Unique, why);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw SqlError(SqlError::Kind::Retry, why);
    throw SqlError(SqlError::Kind::Other, why);
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

SqliteDatabase::SqliteDatabase(std::filesystem::path file, std::size_t connections, bool fullSync)
    : file_(std::move(file)), fullSync_(fullSync) {
  pool_ = std::make_unique<ConnectionPool<SqliteConnection>>(
      connections, [this] { return std::make_unique<SqliteConnection>(file_, fullSync_); });
  // Open one now, so that a bad path fails at start rather than at the first request.
  Read([](SqlConnection&) {});
}

SqliteDatabase::~SqliteDatabase() = default;

void SqliteDatabase::Run(const char* begin, const std::function<void(SqlConnection&)>& work) {
  auto lease = pool_->Take();
  lease->Exec(begin);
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
  std::lock_guard lock(writer_);
  Run("BEGIN IMMEDIATE", work);
}

void SqliteDatabase::Read(const std::function<void(SqlConnection&)>& work) { Run("BEGIN", work); }

}  // namespace gameserver
