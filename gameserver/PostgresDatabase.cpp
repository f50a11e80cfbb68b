#include "gameserver/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace gameserver {

std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (char c : sql) {
    if (c == '?')
      out += '$' + std::to_string(++n);
    else
      out.push_back(c);
  }
  return out;
}

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A failure that carries no SQLSTATE, such as a lost connection, counts as Other and so is not
// retried.
SqlError::Kind KindOf(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return SqlError::Kind::Other;
  if (std::strcmp(state, "23505") == 0) return SqlError::Kind::Unique;
  // serialization_failure, deadlock_detected
  if (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0) return SqlError::Kind::Retry;
  return SqlError::Kind::Other;
}

}  // namespace

/// A connection in libpq's pipeline mode: a statement whose result nobody reads (Send, BEGIN) goes out with the
/// next one that is read, so a transaction costs about one round trip per statement whose answer matters, plus the
/// commit.
class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names the host and the reason, never the password.
      const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw SqlError(SqlError::Kind::Other, "cannot connect to PostgreSQL: " + why);
    }
    Result set(PQexec(conn_, "SET client_min_messages TO warning"));
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK || PQenterPipelineMode(conn_) != 1) {
      const std::string why = PQerrorMessage(conn_);
      PQfinish(conn_);
      conn_ = nullptr;
      throw SqlError(SqlError::Kind::Other, "cannot set up a PostgreSQL connection: " + why);
    }
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

  std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    Queue(sql, params);
    Result r = Flush();
    const char* tuples = PQcmdTuples(r.get());
    return tuples && *tuples ? std::stoll(tuples) : 0;
  }

  void Send(std::string_view sql, const std::vector<SqlValue>& params = {}) override { Queue(sql, params); }

  SqlRows Query(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    Queue(sql, params);
    Result r = Flush();
    SqlRows rows;
    const int n = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int row = 0; row < n; ++row) {
      std::vector<SqlValue> values;
      values.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(r.get(), row, c))
          values.emplace_back(nullptr);
        else
          values.emplace_back(
              std::string(PQgetvalue(r.get(), row, c), static_cast<std::size_t>(PQgetlength(r.get(), row, c))));
      }
      rows.emplace_back(std::move(values));
    }
    return rows;
  }

  std::string_view ForUpdate() const override { return " FOR UPDATE"; }
  void RelaxDurability() override { QueueSimple("SET LOCAL synchronous_commit TO OFF"); }

  /// BEGIN goes out with the transaction's first statement.
  void Begin(const char* sql) { QueueSimple(sql); }
  void Commit() {
    QueueSimple("COMMIT");
    Flush();
  }
  /// Ends the transaction, reading (and dropping) whatever was still queued.
  void Rollback() {
    if (queued_ > 0) {
      try {
        Flush();
      } catch (const SqlError&) {
      }
    }
    QueueSimple("ROLLBACK");
    Flush();
  }

 private:
  [[noreturn]] void Broken(std::string_view what) {
    throw SqlError(SqlError::Kind::Other, std::string(PQerrorMessage(conn_)) + " in: " + std::string(what));
  }

  void QueueSimple(const char* sql) {
    if (PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) Broken(sql);
    ++queued_;
  }

  void Queue(std::string_view sql, const std::vector<SqlValue>& params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      std::string name = 's' + std::to_string(prepared_.size());
      if (PQsendPrepare(conn_, name.c_str(), NumberPlaceholders(sql).c_str(), 0, nullptr) != 1) Broken(sql);
      preparing_.emplace_back(queued_++, std::string(sql));
      it = prepared_.emplace(std::string(sql), std::move(name)).first;
    }
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
        texts[i] = std::to_string(*n);
        values[i] = texts[i].c_str();
      } else if (const auto* s = std::get_if<std::string>(&params[i])) {
        values[i] = s->c_str();
      }
    }
    // libpq copies the values into its buffer here.
    if (PQsendQueryPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr,
                            0) != 1)
      Broken(sql);
    ++queued_;
    last_ = it->first;
  }

  /// Sends what is queued and reads every answer: the last one, or the first error (what followed it was skipped).
  Result Flush() {
    const int queued = std::exchange(queued_, 0);
    const auto preparing = std::exchange(preparing_, {});
    if (PQpipelineSync(conn_) != 1) Broken(last_);
    Result last;
    std::optional<SqlError> error;
    for (int i = 0, p = 0; i < queued; ++i) {
      Result r(PQgetResult(conn_));
      if (!r) Broken(last_);
      const ExecStatusType status = PQresultStatus(r.get());
      if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED && !error)
        error = SqlError(KindOf(r.get()), std::string(PQresultErrorMessage(r.get())) + " in: " + last_);
      // A statement whose preparation failed, or was skipped after an error, is not kept as prepared.
      if (p < static_cast<int>(preparing.size()) && preparing[static_cast<std::size_t>(p)].first == i) {
        if (status != PGRES_COMMAND_OK) prepared_.erase(preparing[static_cast<std::size_t>(p)].second);
        ++p;
      }
      // Each statement's answer ends with a null.
      while (PGresult* more = PQgetResult(conn_)) PQclear(more);
      last = std::move(r);
    }
    Result sync(PQgetResult(conn_));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) Broken(last_);
    if (error) throw *error;
    return last;
  }

  PGconn* conn_ = nullptr;
  StatementCache<std::string> prepared_;
  int queued_ = 0;
  /// Preparations queued: their place in the queue, and the statement.
  std::vector<std::pair<int, std::string>> preparing_;
  /// The statement last queued, for messages.
  std::string last_;
};

PostgresDatabase::PostgresDatabase(std::string url, std::size_t connections) : url_(std::move(url)) {
  pool_ = std::make_unique<ConnectionPool<PostgresConnection>>(
      connections, [this] { return std::make_unique<PostgresConnection>(url_); });
  // An empty transaction needs a working connection now, so a bad URL shows up at start.
  Read([](SqlConnection&) {});
}

// Defined here because destroying the pool needs the complete PostgresConnection, which the header
// only declares.
PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::Run(const char* begin, const std::function<void(SqlConnection&)>& work) {
  constexpr int attempts = 5;
  bool replaced = false, fresh = false;
  for (int attempt = 1;; ++attempt) {
    auto lease = pool_->Take(std::exchange(fresh, false));
    bool committing = false;
    try {
      lease->Begin(begin);
      work(*lease);
      committing = true;
      lease->Commit();
      return;
    } catch (const SqlError& e) {
      const bool broken = !lease->Healthy();
      if (broken) {
        lease.Discard();
      } else {
        try {
          lease->Rollback();
        } catch (const SqlError&) {
          lease.Discard();
        }
      }
      // A pooled connection found broken (the server restarted, or ended it) before COMMIT was sent has committed
      // nothing: the work runs again once, on a new connection. One that broke during COMMIT may have committed,
      // so the work is never run twice then.
      if (broken && !committing && !replaced) {
        std::fprintf(stderr, "yorla-server: a PostgreSQL connection broke (%s); trying a new one\n", e.what());
        replaced = fresh = true;
        --attempt;
        continue;
      }
      if (e.kind != SqlError::Kind::Retry || attempt >= attempts) throw;
    } catch (...) {
      try {
        lease->Rollback();
      } catch (const SqlError&) {
        lease.Discard();
      }
      throw;
    }
  }
}

void PostgresDatabase::Write(const std::function<void(SqlConnection&)>& work) { Run("BEGIN", work); }

void PostgresDatabase::Read(const std::function<void(SqlConnection&)>& work) {
  // REPEATABLE READ gives all queries of the transaction one snapshot; the default level would
  // take a new one per statement.
  Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", work);
}

}  // namespace gameserver
