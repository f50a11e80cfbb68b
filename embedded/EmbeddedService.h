#pragma once
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "engine/platform/WebRequests.h"
#include "game/rules/TimeText.h"
#include "gameserver/HttpMessage.h"

namespace gameserver {
class AccessLog;
class ApiServer;
class Database;
class GameService;
class ServerClock;
}  // namespace gameserver

namespace embedded {

/// yorla-server's own service (the same rules, request handler and SQLite store, not a copy) in the game's process,
/// over the file "server.db" of the prefs folder: the game's default server. Its time is the game's wall clock, so a
/// scenario that moves the clock moves the server's too. Commits are synced as yorla-server's are by default (WAL,
/// synced at checkpoints), which a killed game survives. No rate limits and no access log: one player, no peers.
/// Main thread only (the wall clock is the engine context's), but for the SQLite part of OpenInBackground.
class EmbeddedService {
 public:
  static constexpr const char* kStoreFile = "server.db";

  /// `verifier`: the game binary that replays the races it is told of (the running game's own); empty: races are
  /// kept unverified.
  explicit EmbeddedService(std::filesystem::path prefsDir, std::string verifier = "");
  ~EmbeddedService();
  EmbeddedService(const EmbeddedService&) = delete;
  EmbeddedService& operator=(const EmbeddedService&) = delete;

  /// Answers one request as yorla-server would. The store is opened (checked, migrated, the rivals seeded) by the
  /// first request, or taken over from OpenInBackground. A store that cannot be had answers 503 with a log line, and
  /// is tried again at the next request.
  gameserver::HttpResponse Handle(const gameserver::HttpRequest& request);

  /// Starts opening the store on a thread of its own (the file checks here, SQLite's part there), so that the first
  /// request finds it ready instead of opening it behind the loading screen; that request takes it over and logs
  /// what the opening found. Without it, or when it fails, the first request opens the store itself.
  void OpenInBackground();

  /// The store, opened if need be; null when it cannot be had.
  gameserver::Database* database();

 private:
  /// One try at the store's SQLite part: opened, checked, migrated, the rivals seeded. Logs nothing and touches no
  /// engine state, so it may run off the main thread.
  struct Attempt {
    std::unique_ptr<gameserver::Database> db;
    int seeded = 0;
    std::string damage;  // why the file is no usable store: it is moved aside and made anew
    std::string error;   // why it cannot be used now (a full disk, a newer game's store): tried again later

    static Attempt Run(const std::filesystem::path& file, YorlaAPI::DateTime now);
  };
  bool Open();

  std::filesystem::path file_;
  std::string verifier_;
  std::unique_ptr<gameserver::ServerClock> clock_;
  std::unique_ptr<gameserver::Database> db_;
  std::unique_ptr<gameserver::AccessLog> log_;
  std::unique_ptr<gameserver::GameService> service_;
  std::unique_ptr<gameserver::ApiServer> api_;
  std::future<Attempt> early_;
};

/// The game's default server: an EmbeddedService over `prefsDir`, reached through in-process web requests
/// (InProcessWebRequests) that own it.
std::unique_ptr<engine::WebRequests> MakeEmbeddedServer(const std::filesystem::path& prefsDir,
                                                        const std::string& verifier = "");

}  // namespace embedded
