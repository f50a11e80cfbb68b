#include "embedded/EmbeddedService.h"

#include <optional>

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

EmbeddedService::Attempt EmbeddedService::Attempt::Run(const std::filesystem::path& file, YorlaAPI::DateTime now) {
  Attempt a;
  try {
    auto db = std::make_unique<gameserver::SqliteDatabase>(file, 1, false);
    if (const std::string verdict = QuickCheck(*db); verdict != "ok") {
      a.damage = "integrity check: " + verdict;
      return a;
    }
    gameserver::Migrate(*db);
    a.seeded = SeedRivals(*db, now);
    a.db = std::move(db);
  } catch (const gameserver::SqlError& e) {
    const std::string why = e.what();
    // Only a file SQLite itself calls no database is damage; a full disk or a newer game's store is not.
    (why.find("not a database") != std::string::npos ? a.damage : a.error) = why;
  }
  return a;
}

EmbeddedService::EmbeddedService(std::filesystem::path prefsDir, std::string verifier)
    : file_(std::move(prefsDir) / kStoreFile),
      verifier_(std::move(verifier)),
      clock_(std::make_unique<WallClockTime>()) {}

EmbeddedService::~EmbeddedService() = default;

void EmbeddedService::OpenInBackground() {
  if (api_ || early_.valid()) return;
  file_ = engine::InResolvedFolder(file_);
  // The file checks log and may move files: they stay here. A damaged or unreadable header is left to the first
  // request.
  engine::SecurePrivateDatabase(file_, "Progress store");
  std::string unreadable;
  if (engine::DatabaseHeaderProblem(file_, &unreadable) || !unreadable.empty()) return;
  early_ = std::async(std::launch::async, &Attempt::Run, file_, clock_->Now());
}

gameserver::Database* EmbeddedService::database() { return Open() ? db_.get() : nullptr; }

bool EmbeddedService::Open() {
  if (api_) return true;
  file_ = engine::InResolvedFolder(file_);
  std::optional<Attempt> early;
  if (early_.valid())
    early = early_.get();
  else
    engine::SecurePrivateDatabase(file_, "Progress store");
  // A damaged store is kept for whoever wants to look at it; the game goes on with a new one. One that cannot be
  // read may be perfectly good: it stays where it is.
  std::string unreadable;
  std::string damage = early ? "" : engine::DatabaseHeaderProblem(file_, &unreadable).value_or("");
  if (!unreadable.empty()) {
    engine::Log::Error("Progress store " + file_.string() + " cannot be read (" + unreadable +
                       "); the game cannot sign in");
    return false;
  }
  for (int attempt = 0; attempt < 2 && !db_; ++attempt) {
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
    }
    Attempt a = attempt == 0 && early ? std::move(*early) : Attempt::Run(file_, clock_->Now());
    damage = a.damage;
    if (!a.error.empty() || (!damage.empty() && attempt == 1)) {
      engine::Log::Error("Progress store " + file_.string() +
                         " cannot be used: " + (a.error.empty() ? damage : a.error));
      return false;
    }
    if (a.seeded)
      engine::Log::Info("Progress store :: " + std::to_string(a.seeded) + " computer rivals joined the leaderboard");
    db_ = std::move(a.db);
  }
  if (!db_) return false;
  log_ = std::make_unique<gameserver::AccessLog>("");
  gameserver::ServiceOptions options;
  // The clock is the engine's, read on the main thread only; sessions of earlier launches are few (an account keeps
  // at most a handful, the oldest closed by the next sign-in). The answers kept for repeated requests grow with
  // play: those past their while go at each opening instead.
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
  try {
    service_->PruneAnswers();
  } catch (const gameserver::SqlError& e) {
    engine::Log::Warning(std::string("Progress store :: old answers could not be deleted (") + e.what() +
                         "); tried again at the next launch");
  }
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
  service->OpenInBackground();
  return std::make_unique<InProcessWebRequests>(
      [service](const gameserver::HttpRequest& request) { return service->Handle(request); });
}

}  // namespace embedded
