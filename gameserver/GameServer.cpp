#include "gameserver/GameServer.h"

#include "gameserver/AccessLog.h"
#include "gameserver/ApiServer.h"
#include "gameserver/Catalogue.h"
#include "gameserver/GameService.h"
#include "gameserver/Migrations.h"
#include "gameserver/OpenDatabase.h"

namespace gameserver {

GameServer::GameServer(const ServerOptions& options, const ServerClock& clock) : options_(options), clock_(clock) {
  db_ = OpenDatabase(options.db, static_cast<std::size_t>(options.dbConnections), options.sqliteFullSync);
  Migrate(*db_);
  Catalogue catalogue = options.catalogue.empty() ? Catalogue::Default() : Catalogue::FromFile(options.catalogue);
  log_ = std::make_unique<AccessLog>(options.accessLog);
  ServiceOptions service;
  service.sessionLifetime = std::chrono::hours(24 * options.sessionDays);
  service.sessionsPerAccount = options.sessionsPerAccount;
  service.raceClock = {std::chrono::seconds(options.clockSkewSeconds), std::chrono::hours(options.offlineWindowHours),
                       std::chrono::seconds(options.shortestRaceSeconds)};
  service_ = std::make_unique<GameService>(*db_, clock_, std::move(catalogue), service);
  ApiLimits limits;
  limits.ratePerAddress = options.ratePerAddress;
  limits.burstPerAddress = options.burstPerAddress;
  limits.ratePerAccount = options.ratePerAccount;
  limits.burstPerAccount = options.burstPerAccount;
  limits.maxBody = options.maxBody;
  limits.threads = options.threads;
  limits.keepAliveSeconds = options.keepAliveSeconds;
  limits.secureCookie = options.secureCookie;
  api_ = std::make_unique<ApiServer>(*service_, clock_, *log_, limits);
}

GameServer::~GameServer() { Stop(); }

int GameServer::Start() { return api_->Start(options_.host, options_.port); }

void GameServer::Stop() {
  if (api_) api_->Stop();
}

}  // namespace gameserver
