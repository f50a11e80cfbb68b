#pragma once
#include <memory>

#include "engine/object/Component.h"

namespace YorlaAPI {
struct User;
}
class BallController;
class BallControllerBrain;
class CharacterRenderer;
class CharacterSpriteSet;
class FiniteStateMachine;
class PlayerInfo;

/// How many opponents race with the smart brain at a tier value: none below PRO, the tier value from PRO to
/// CHALLENGER, 10 from CHAMPION on.
int SmartOpponentsAt(int tier);

/// How the race set-up turns an opponent ball into a racer: whom it races for, how it looks, which brain drives it,
/// and finally its state machine, from which on it takes part in the race. The ball's machine does not start by
/// itself. Each call returns the connector, so the set-up chains them in the order ConnectUser,
/// ConnectCharacterSpriteSet, ConnectBrain, InitializeFSM.
class AIBallConnector : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;

  /// The record the results show for this ball; its name goes on the ball's name tag when it has one (RivalMark).
  AIBallConnector& ConnectUser(std::shared_ptr<YorlaAPI::User> user);
  /// Dresses the ball in a character's look.
  AIBallConnector& ConnectCharacterSpriteSet(const CharacterSpriteSet* spriteSet);
  /// The controller copies `brain`, binds the copy and runs its OnStart (a later call replaces the copy).
  AIBallConnector& ConnectBrain(BallControllerBrain* brain);
  /// Starts the ball's machine and shows the ball where its swing puts it.
  AIBallConnector& InitializeFSM();
  /// The machine has been started (by InitializeFSM or otherwise).
  bool isConnected() const;

  // Scene settings.
  engine::Ref<PlayerInfo> playerInfo;
  engine::Ref<BallController> ballController;
  engine::Ref<CharacterRenderer> characterRenderer;
  engine::Ref<FiniteStateMachine> fsm;
};
