#pragma once
#include <filesystem>
#include <memory>
#include <mutex>

#include "gameserver/ConnectionPool.h"
#include "gameserver/Sql.h"

namespace gameserver {

class SqliteConnection;

/// One SQLite file in WAL mode. Readers run side by side on their own connections; writers take turns in this
/// process (a mutex in front of BEGIN IMMEDIATE), which is faster and fairer than SQLite's busy sleeps.
class SqliteDatabase : public Database {
 public:
  /// `fullSync`: fsync the log at every commit (survives a power cut); otherwise at checkpoints only (survives a
  /// killed process, which is what a commit must always survive). Throws SqlError if the file cannot be opened.
  SqliteDatabase(std::filesystem::path file, std::size_t connections, bool fullSync);
  ~SqliteDatabase() override;

  std::string_view Dialect() const override { return "sqlite"; }
  void Write(const std::function<void(SqlConnection&)>& work) override;
  void Read(const std::function<void(SqlConnection&)>& work) override;
  int CountShards() const override { return 1; }

 private:
  void Run(const char* begin, const std::function<void(SqlConnection&)>& work);

  std::filesystem::path file_;
  bool fullSync_;
  std::mutex writer_;
  std::unique_ptr<ConnectionPool<SqliteConnection>> pool_;
};

}  // namespace gameserver
