#include "gameserver/PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace gameserver {

std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (char c : sql) {
    if (c == '?')
      out += "$" + std::to_string(++n);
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

SqlError::Kind KindOf(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return SqlError::Kind::Other;
  if (std::strcmp(state, "23505") == 0) return SqlError::Kind::Unique;
  // serialization_failure, deadlock_detected
  if (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0) return SqlError::Kind::Retry;
  return SqlError::Kind::Other;
}

}  // namespace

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
    Check(Result(PQexec(conn_, "SET client_min_messages TO warning")), "SET");
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

  std::int64_t Exec(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    Result r = Run(sql, params);
    const char* tuples = PQcmdTuples(r.get());
    return tuples && *tuples ? std::stoll(tuples) : 0;
  }

  SqlRows Query(std::string_view sql, const std::vector<SqlValue>& params = {}) override {
    Result r = Run(sql, params);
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

  /// A statement without parameters, outside the prepared cache (BEGIN, COMMIT, ROLLBACK).
  void Simple(const char* sql) { Check(Result(PQexec(conn_, sql)), sql); }

 private:
  Result Run(std::string_view sql, const std::vector<SqlValue>& params) {
    std::string key(sql);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
      std::string name = "s" + std::to_string(prepared_.size());
      Check(Result(PQprepare(conn_, name.c_str(), NumberPlaceholders(sql).c_str(), 0, nullptr)), key);
      it = prepared_.emplace(std::move(key), std::move(name)).first;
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
    Result r(
        PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), values.data(), nullptr, nullptr, 0));
    Check(r, it->first);
    return r;
  }

  const Result& Check(const Result& r, std::string_view what) {
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const std::string why = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_);
    throw SqlError(KindOf(r.get()), why + " in: " + std::string(what));
  }

  PGconn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;
};

PostgresDatabase::PostgresDatabase(std::string url, std::size_t connections) : url_(std::move(url)) {
  pool_ = std::make_unique<ConnectionPool<PostgresConnection>>(
      connections, [this] { return std::make_unique<PostgresConnection>(url_); });
  Read([](SqlConnection&) {});
}

PostgresDatabase::~PostgresDatabase() = default;

void PostgresDatabase::Run(const char* begin, const std::function<void(SqlConnection&)>& work) {
  constexpr int attempts = 5;
  bool replaced = false, fresh = false;
  for (int attempt = 1;; ++attempt) {
    auto lease = pool_->Take(std::exchange(fresh, false));
    bool committing = false;
    try {
      lease->Simple(begin);
      work(*lease);
      committing = true;
      lease->Simple("COMMIT");
      return;
    } catch (const SqlError& e) {
      const bool broken = !lease->Healthy();
      if (broken) {
        lease.Discard();
      } else {
        try {
          lease->Simple("ROLLBACK");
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
        lease->Simple("ROLLBACK");
      } catch (const SqlError&) {
        lease.Discard();
      }
      throw;
    }
  }
}

void PostgresDatabase::Write(const std::function<void(SqlConnection&)>& work) { Run("BEGIN", work); }

void PostgresDatabase::Read(const std::function<void(SqlConnection&)>& work) {
  Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", work);
}

}  // namespace gameserver
