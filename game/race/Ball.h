#pragma once
#include <string>

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Event.h"
#include "engine/object/SceneEvent.h"

namespace engine {
class Prefab;
class Rigidbody2D;
class Collider2D;
class Sprite;
}  // namespace engine
class BallItem;
class BallSpeedData;
class BallFeverHandler;
class CoreMessageSender;
class FeverCapsule;
class FiniteStateMachine;
class State;

/// Every racer: a body that swings on a fixed cosine path and climbs on one input bit (held: accelerate to the cap;
/// released: brake to a halt, never roll back). Obstacles kill it unless fever, capsules or a shield save it.
class Ball : public engine::Component {
 public:
  static constexpr float kSwing = 4.5f;  // half the swing, world units
  /// Per-frame upward creep that keeps a stopped ball moving; assumes the 60 fps cap.
  static constexpr float kCreep = 0.002f;
  /// Effects live this long (game seconds); each effect keeps this many instances ready for the whole field.
  static constexpr float kFxSeconds = 0.5f;
  static constexpr int kFxWarm = 6;

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  /// Raises OnBallStartRace; what starting changes is scene wiring.
  void StartRace();
  /// Velocity zero and no physics motion.
  void StopBall();
  /// Physics motion again; no longer dead.
  void RestartBall();
  /// Back to the height of the last checkpoint, keeping x and z.
  void ReturnToCheckpoint();
  void SetAngle(float a) { angle = a; }
  /// The player's ball shows where it has reappeared after a death (fx_Revive); others show nothing.
  void ShowRespawn();
  /// Puts the ball at the x its swing angle gives (before the race, so that balls stand apart).
  void PlaceOnSwing();
  /// -1 when this ball is higher on the course than `other`, +1 otherwise (never 0).
  int CompareTo(const Ball& other) const;

  /// The cap now: YspeedMax, times feverFactor in fever.
  float computedYSpeedMax() const;
  /// x = -4.5 sin(angle) (the swing's slope without Xspeed), y = the body's vertical speed.
  engine::Vec2 velocity() const;
  /// In the fever state or the start-booster state.
  bool inFeverState() const;
  bool isConnected() const;
  bool clear() const;

  // Scene settings.
  engine::Prefab* fx_Dead = nullptr;
  engine::Prefab* fx_ColorChange = nullptr;
  engine::Prefab* fx_Fever = nullptr;
  engine::Prefab* fx_Revive = nullptr;
  BallSpeedData* speedData = nullptr;
  float feverFactor = 1.5f;
  engine::Ref<BallFeverHandler> feverHandler;
  engine::Ref<FiniteStateMachine> finiteStateMachine;
  engine::Ref<State> feverState, boosterState, clearState;

  // State.
  engine::Ref<engine::Rigidbody2D> rb;
  float angle = 0;
  engine::Ref<BallItem> item;
  float Xspeed = 2.5f;
  float YaccelerationForce = 0;
  float YdecelerationForce = 0;
  float YspeedMax = 0;
  bool isDead = false;
  bool receivingInput = false;
  const engine::Sprite* spriteOfLastSeafood = nullptr;
  float checkPointY = 0;
  bool feverEndRecently = false;
  engine::Ref<CoreMessageSender> coreMessageSender;
  bool isPlayer = false;

  engine::SceneEvent OnBallStartRace, OnBallGetFeverCapsule, OnBallHitObstacle, OnBallBreakObstacle,
      OnBallPassCheckpoint, OnBallPassEndLine;
  /// Raised by the dead state when it is left.
  engine::Event<Ball&> OnBallRevive;

 private:
  void Move();
  void HandleCapsule(FeverCapsule& capsule);
  void HandleObstacle(engine::Node& obstacle);
  void SpawnFx(engine::Prefab* fx, engine::Vec3 at);
  void Send(int message);
  static constexpr float kFeverGraceSeconds = 0.1f;
  float feverGraceLeft_ = 0.f;
};
