#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "gameserver/ConnectionPool.h"
#include "gameserver/Sql.h"

namespace gameserver {

class SqliteConnection;

/// One SQLite file in WAL mode. Readers run side by side on their own connections. Writers share one connection
/// and commit in groups: the first writer to arrive runs the work of every writer queued behind it in one
/// transaction, each work inside a savepoint of its own (so each is still applied whole or not at all, and alone
/// fails alone), and commits once for all of them. That is what a SQLite commit costs most (its locks and the
/// log's writes), so a group of writers costs about what one did. The server's own opening checkpoints the log on
/// a thread of its own, so that no writer waits for the copy into the file and its fsync.
class SqliteDatabase : public Database {
 public:
  /// `fullSync`: fsync the log at every commit (survives a power cut); otherwise at checkpoints only (survives a
  /// killed process, which is what a commit must always survive). `owner`: this process is the file's server; a
  /// lock file beside it (FILE.lock) keeps a second server process out, for as long as this object lives. The file, its
  /// log and its lock are created readable by their owner alone (0600), and narrowed to that when found wider.
  /// Throws SqlError if the file cannot be opened or another server holds it.
  SqliteDatabase(std::filesystem::path file, std::size_t connections, bool fullSync, bool owner = true);
  ~SqliteDatabase() override;

  std::string_view Dialect() const override { return "sqlite"; }
  /// `work` must not call Write itself (it runs inside the group's transaction, perhaps on another thread).
  void Write(const std::function<void(SqlConnection&)>& work) override;
  void Read(const std::function<void(SqlConnection&)>& work) override;
  int CountShards() const override { return 1; }

  /// The most writers' work one transaction takes, and the most groups one leader runs.
  static constexpr std::size_t maxGroup = 64;
  static constexpr int maxRounds = 8;
  /// Pages in the log that start a checkpoint (SQLite's own default).
  static constexpr int checkpointPages = 1000;

 private:
  struct Pending;
  void RunGroup(const std::vector<Pending*>& group);
  void Checkpoints();

  std::filesystem::path file_;
  bool fullSync_;
  bool owner_ = false;
  std::unique_ptr<SqliteConnection> writer_;
  std::unique_ptr<ConnectionPool<SqliteConnection>> readers_;
  std::mutex queueMutex_;
  std::deque<Pending*> queue_;
  bool leading_ = false;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false, stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace gameserver
