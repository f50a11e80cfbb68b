/*
 * Stores the finishing order when the state after the race is entered, and separately reports a
 * race with few respawns. The ranked balls become a list of users, a list of names and the
 * player's place; the ranking message goes out last, so its listeners find the results already
 * written.
 */
#include "game/race/AllPlayerInHandler.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageSender.h"
#include "game/race/Ball.h"
#include "game/race/GameResultData.h"
#include "game/race/InGameRankManager.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceTape.h"

YORLA_TYPE(AllPlayerInHandler, StateBehaviour, resultData, rankManager);

YORLA_TYPE(RespawnCounter, engine::Component)
    .Method("CountRespawn", &RespawnCounter::CountRespawn)
    .Method("CheckResult", &RespawnCounter::CheckResult);

void AllPlayerInHandler::OnStateEnter() {
  if (rankManager) SaveRankData(rankManager->rank);
}

void AllPlayerInHandler::SaveRankData(const std::vector<engine::Ref<Ball>>& balls) {
  std::vector<std::shared_ptr<YorlaAPI::User>> list;
  int playerRank = 0;
  for (const engine::Ref<Ball>& ball : balls) {
    if (!ball) continue;
    auto* info = ball->GetComponent<PlayerInfo>();
    // The place is the list's size before this ball is added, so it counts from 0 and passes over
    // empty references: a winner, an empty reference and then the player give 1.
    if (ball->node().CompareTag("PlayerBall")) playerRank = static_cast<int>(list.size());
    list.push_back(info ? info->user : nullptr);
  }
  // The names must be read before the list is moved into the results, which leaves it empty.
  std::vector<std::string> names;
  for (const auto& user : list) names.push_back(user ? user->username : "?");
  if (resultData) {
    resultData->result = std::move(list);
    resultData->playerRank = playerRank;
  }
  RaceTape::Here().Finish(playerRank, std::move(names));
  engine::Log::Info("Rank data saved!");
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(CoreMessage::IN_GAME_RANKING);
}

void RespawnCounter::CheckResult() {
  if (respawnCount > 5) return;
  respawnCount = 10;  // so that the report cannot repeat
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(CoreMessage::RESPAWN_LESS_THEN_5);
}
