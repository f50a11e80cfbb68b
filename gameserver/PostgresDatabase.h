#pragma once
#include <memory>
#include <string>

#include "gameserver/ConnectionPool.h"
#include "gameserver/Sql.h"

namespace gameserver {

class PostgresConnection;

/// A PostgreSQL (or wire-compatible) database through libpq, addressed by a "postgresql://..." URL. Writers run
/// side by side; a rule locks the rows it changes (SELECT ... FOR UPDATE), and a transaction that the server
/// aborts for a deadlock or a serialisation clash is run again.
class PostgresDatabase : public Database {
 public:
  /// Throws SqlError if the first connection cannot be made.
  PostgresDatabase(std::string url, std::size_t connections);
  ~PostgresDatabase() override;

  std::string_view Dialect() const override { return "postgres"; }
  void Write(const std::function<void(SqlConnection&)>& work) override;
  void Read(const std::function<void(SqlConnection&)>& work) override;
  int CountShards() const override { return 8; }

 private:
  /// `readOnly`: the answer to the COMMIT is not waited for.
  void Run(const char* begin, bool readOnly, const std::function<void(SqlConnection&)>& work);

  std::string url_;
  std::unique_ptr<ConnectionPool<PostgresConnection>> pool_;
};

/// "?" placeholders as PostgreSQL's "$1", "$2", ... (the store's statements hold no "?" inside literals).
std::string NumberPlaceholders(std::string_view sql);

}  // namespace gameserver
