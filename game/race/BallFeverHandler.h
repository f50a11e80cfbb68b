#pragma once
#include "engine/object/Event.h"
#include "game/core/StateBehaviour.h"

class Ball;
class CoreMessageSender;

/// A ball's capsules (0 to 4) and its fever: the behaviour of the ball's fever state.
/// 1 to 3 capsules protect once; the fourth starts 3 seconds of fever (30 on the tutorial's ball).
class BallFeverHandler : public StateBehaviour {
 public:
  static constexpr float kPlayerFeverBonus = 0.75f;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnStateEnter() override;
  void OnStateUpdate() override;
  void OnStateExit() override;

  /// Counts one capsule; the fourth starts fever. A player's capsule in fever adds time.
  void GetFeverCapsule();
  void StartFeverState();
  void LoseFever(int num);
  void LoseAllFever() { SetFeverCount(0); }

  int feverCount() const { return feverCount_; }
  /// Every assignment raises OnFeverCountChanged with the new value.
  void SetFeverCount(int n);
  float feverTime() const { return isTutorial ? 30.f : 3.f; }

  engine::Ref<Ball> ball;
  bool isTutorial = false;
  engine::Ref<State> normalState, boosterState;

  bool isPlayer = false;
  bool inFeverState = false;
  float feverTimer = 0;
  engine::Event<int> OnFeverCountChanged;
  engine::Ref<CoreMessageSender> coreMessageSender;

 private:
  void SendFeverTime(float seconds);
  int feverCount_ = 0;
};
