#include "embedded/EmbeddedService.h"

#include "embedded/InProcessWebRequests.h"
#include "embedded/Rivals.h"
#include "engine/log/Log.h"
#include "engine/platform/PrivateDatabase.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/time/WallClock.h"
#include "gameserver/AccessLog.h"
#include "gameserver/ApiServer.h"
#include "gameserver/GameService.h"
#include "gameserver/Migrations.h"
#include "gameserver/SqliteDatabase.h"

namespace embedded {
namespace {

/// The engine's wall clock as the server keeps time (UTC+9, whole seconds).
class WallClockTime final : public gameserver::ServerClock {
 public:
  YorlaAPI::DateTime Now() const override {
    const auto utc = std::chrono::floor<std::chrono::seconds>(engine::WallClock::Now());
    return YorlaAPI::DateTime((utc + std::chrono::hours(9)).time_since_epoch());
  }
};

std::string QuickCheck(gameserver::Database& db) {
  std::string verdict;
  db.Read([&](gameserver::SqlConnection& c) { verdict = c.QueryOne("PRAGMA quick_check")->Text(0); });
  return verdict;
}

}  // namespace

EmbeddedService::EmbeddedService(std::filesystem::path prefsDir, std::string verifier)
    : file_(std::move(prefsDir) / kStoreFile),
      verifier_(std::move(verifier)),
      clock_(std::make_unique<WallClockTime>()) {}

EmbeddedService::~EmbeddedService() = default;

gameserver::Database* EmbeddedService::database() { return Open() ? db_.get() : nullptr; }

bool EmbeddedService::Open() {
  if (api_) return true;
  engine::SecurePrivateDatabase(file_, "Progress store");
  // A damaged store is kept for whoever wants to look at it; the game goes on with a new one.
  std::string damage = engine::DatabaseHeaderProblem(file_).value_or("");
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!damage.empty()) {
      const auto aside = engine::MoveCorruptFileAside(file_, {"-wal", "-shm"});
      if (aside.empty()) {
        engine::Log::Error("Progress store " + file_.string() + " is unreadable (" + damage +
                           ") and could not be moved aside; the game cannot sign in");
        return false;
      }
      engine::Log::Warning("Progress store " + file_.string() + " is unreadable (" + damage + "); moved it to " +
                           aside.string() + " and started a new one");
      engine::SecurePrivateDatabase(file_, "Progress store");
      damage.clear();
    }
    try {
      auto db = std::make_unique<gameserver::SqliteDatabase>(file_, 1, false);
      if (const std::string verdict = QuickCheck(*db); verdict != "ok") {
        damage = "integrity check: " + verdict;
        continue;
      }
      gameserver::Migrate(*db);
      if (const int seeded = SeedRivals(*db, clock_->Now()))
        engine::Log::Info("Progress store :: " + std::to_string(seeded) + " computer rivals joined the leaderboard");
      db_ = std::move(db);
    } catch (const gameserver::SqlError& e) {
      const std::string why = e.what();
      // Only a file SQLite itself calls no database is damage; a full disk or a newer game's store is not.
      if (attempt == 0 && why.find("not a database") != std::string::npos) {
        damage = why;
        continue;
      }
      engine::Log::Error("Progress store " + file_.string() + " cannot be used: " + why);
      return false;
    }
    break;
  }
  if (!db_) return false;
  log_ = std::make_unique<gameserver::AccessLog>("");
  gameserver::ServiceOptions options;
  // The clock is the engine's, read on the main thread only; sessions of earlier launches are few (an account keeps
  // at most a handful, the oldest closed by the next sign-in).
  options.housekeeping = std::chrono::milliseconds(0);
  // The game replays its own races in a process of its own, as yorla-server does, so the standing kept here is
  // the one a remote server would keep.
  if (!verifier_.empty()) {
    options.races.mode = gameserver::RaceChecks::Mode::Enforce;
    options.races.verifier = verifier_;
    options.races.workers = 1;
    options.races.queue = 64;
  }
  service_ = std::make_unique<gameserver::GameService>(*db_, *clock_, gameserver::Catalogue::Default(), options);
  gameserver::ApiLimits limits;
  limits.ratePerAddress = 0;
  limits.ratePerAccount = 0;
  gameserver::Database& db = *db_;
  api_ = std::make_unique<gameserver::ApiServer>(
      *service_, *log_, limits, [&db] { db.Read([](gameserver::SqlConnection& c) { c.QueryOne("SELECT 1"); }); });
  return true;
}

gameserver::HttpResponse EmbeddedService::Handle(const gameserver::HttpRequest& request) {
  if (!Open()) return {503, R"({"error":"unavailable","message":"the progress store cannot be opened"})"};
  return api_->Handle(request);
}

std::unique_ptr<engine::WebRequests> MakeEmbeddedServer(const std::filesystem::path& prefsDir,
                                                        const std::string& verifier) {
  auto service = std::make_shared<EmbeddedService>(prefsDir, verifier);
  return std::make_unique<InProcessWebRequests>(
      [service](const gameserver::HttpRequest& request) { return service->Handle(request); });
}

}  // namespace embedded
