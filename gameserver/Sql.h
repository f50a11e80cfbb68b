#pragma once
// The small SQL surface the store needs, the same on SQLite and PostgreSQL. Statements are written with "?"
// placeholders and values are always bound, never spliced into the text.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace gameserver {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

/// One result row. Integer columns read the same whether the back end gave a number or its text.
class SqlRow {
 public:
  explicit SqlRow(std::vector<SqlValue> values) : values_(std::move(values)) {}
  std::int64_t Int(std::size_t column) const;
  std::string Text(std::size_t column) const;
  bool IsNull(std::size_t column) const;
  std::size_t size() const { return values_.size(); }

 private:
  std::vector<SqlValue> values_;
};

using SqlRows = std::vector<SqlRow>;

/// A connection's prepared statements by their text, found from a string_view without copying it.
struct SqlTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
template <class Prepared>
using StatementCache = std::unordered_map<std::string, Prepared, SqlTextHash, std::equal_to<>>;

/// A failed statement or transaction. `kind` lets callers tell a broken rule of the schema from a retryable clash.
class SqlError : public std::runtime_error {
 public:
  enum class Kind { Unique, Retry, Other };
  SqlError(Kind errorKind, const std::string& what) : std::runtime_error(what), kind(errorKind) {}
  Kind kind;
};

/// One open connection inside a transaction. Not shared between threads.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  /// Runs a statement; returns the number of rows it changed.
  virtual std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  /// Runs a statement whose result nobody reads. A back end may send it together with the next statement (or the
  /// commit), where its error then surfaces; either way the statements run in order.
  virtual void Send(std::string_view sql, const std::vector<SqlValue>& params = {}) { Exec(sql, params); }
  virtual SqlRows Query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
  std::optional<SqlRow> QueryOne(std::string_view sql, const std::vector<SqlValue>& params = {});
  /// " FOR UPDATE" where the back end locks rows that way; "" where a write transaction already excludes others.
  virtual std::string_view ForUpdate() const = 0;
  /// This transaction's commit need not wait for the store's disk: a crash of the store itself may lose it (and
  /// nothing before it). For what is safe to lose, such as a new session (its player signs in again). PostgreSQL
  /// then commits it asynchronously; SQLite's grouped commits wait for no disk in the default sync mode anyway.
  virtual void RelaxDurability() {}
};

/// A pool of connections to one store. Work runs inside one transaction: committed when the function returns,
/// rolled back when it throws. Safe to call from many threads at once.
class Database {
 public:
  virtual ~Database() = default;
  /// "sqlite" or "postgres".
  virtual std::string_view Dialect() const = 0;
  /// A transaction that may write. Retried (the whole function) on a serialisation clash.
  virtual void Write(const std::function<void(SqlConnection&)>& work) = 0;
  /// A read-only transaction over one consistent snapshot.
  virtual void Read(const std::function<void(SqlConnection&)>& work) = 0;
  /// Rows of the leaderboard's count table per standing: more on a back end where writers run side by side, so
  /// that they do not all queue on one row.
  virtual int CountShards() const = 0;
};

}  // namespace gameserver
