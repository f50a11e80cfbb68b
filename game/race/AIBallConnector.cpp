/*
 * Prepares an opponent ball for a race through chained calls that set its record, look and brain
 * and then start its state machine. A missing part does not break the chain: the step is skipped,
 * in most cases with a warning, and the connector is still returned.
 */
#include "game/race/AIBallConnector.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/FiniteStateMachine.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/CharacterRenderer.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RivalMark.h"

YORLA_TYPE(AIBallConnector, engine::Component, playerInfo, ballController, characterRenderer, fsm);

int SmartOpponentsAt(int tier) {
  // Tier 4 gives 0, tier 5 gives 5, tier 9 gives 9, and tier 10 or above gives 10.
  if (tier < 5) return 0;
  if (tier < 10) return tier;
  return 10;
}

AIBallConnector& AIBallConnector::ConnectUser(std::shared_ptr<YorlaAPI::User> user) {
  // The name is read before `user` is moved into playerInfo below; after the move the pointer
  // would be null.
  if (RivalMark* mark = GetComponent<RivalMark>(); mark && user) mark->ShowName(user->username);
  if (playerInfo)
    playerInfo->user = std::move(user);
  else
    engine::Log::Warning(ToString() + ": no PlayerInfo to hold the opponent's record");
  return *this;
}

AIBallConnector& AIBallConnector::ConnectCharacterSpriteSet(const CharacterSpriteSet* spriteSet) {
  if (characterRenderer) characterRenderer->ApplySpriteSet(spriteSet);
  return *this;
}

AIBallConnector& AIBallConnector::ConnectBrain(BallControllerBrain* brain) {
  if (ballController)
    ballController->ConnectBrain(brain);
  else
    engine::Log::Warning(ToString() + ": no BallController to drive the opponent");
  return *this;
}

AIBallConnector& AIBallConnector::InitializeFSM() {
  if (!fsm) {
    engine::Log::Warning(ToString() + ": no state machine to start");
    return *this;
  }
  fsm->Initialize();
  // Until the race starts the ball does not move; show it at its own point of the swing, not on top of the others.
  if (Ball* ball = GetComponent<Ball>()) ball->PlaceOnSwing();
  return *this;
}

bool AIBallConnector::isConnected() const { return fsm && fsm->isInitialized(); }
