/*
 * Runs a racer: each frame moves it along its swing and pushes its body up or brakes it, while
 * trigger contacts decide what it collects, breaks or dies from. The swing writes the position
 * directly, but the climb goes through forces on the physics body, so the body must be dynamic for
 * the ball to race. The state machine raises the speed cap and makes obstacles breakable. Death
 * sets isDead and freezes the body; coming back takes RestartBall for the motion and
 * ReturnToCheckpoint for the height.
 */
#include "game/race/Ball.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/object/Loader.h"
#include "engine/object/Recycled.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/rx/Rx.h"
#include "engine/time/Time.h"
#include "game/core/CharacterUnlockEventArg.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/BallFeverHandler.h"
#include "game/race/BallItem.h"
#include "game/race/BallSpeedData.h"
#include "game/race/FeverCapsule.h"
#include "game/race/Obstacle.h"

YORLA_TYPE(Ball, engine::Component, fx_Dead, fx_ColorChange, fx_Fever, fx_Revive, speedData, feverFactor, feverHandler,
           finiteStateMachine, feverState, boosterState, clearState, OnBallStartRace, OnBallGetFeverCapsule,
           OnBallHitObstacle, OnBallBreakObstacle, OnBallPassCheckpoint, OnBallPassEndLine)
    .Method("StartRace", &Ball::StartRace)
    .Method("StopBall", &Ball::StopBall)
    .Method("RestartBall", &Ball::RestartBall)
    .Method("ReturnToCheckpoint", &Ball::ReturnToCheckpoint);

// What a ball needs in the race is made while the race loads (a ball starts in the first racing frame), so the race's
// frames allocate nothing: its sender, its effects' instances, and its watch on the machine.
void Ball::Awake() {
  rb = GetComponent<engine::Rigidbody2D>();
  item = GetComponent<BallItem>();
  coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  for (engine::Prefab* fx : {fx_Dead, fx_ColorChange, fx_Fever, fx_Revive}) engine::WarmPool(fx, kFxWarm);
  engine::WarmRecycled<CoreMessageArgument>();
  engine::WarmRecycled<CharacterUnlockEventArg>(0.f);
  if (finiteStateMachine) {
    // Pairwise hands over the state left and the state entered, so the first name tells which
    // state has just ended. The callback only sets the grace; Update counts it down.
    finiteStateMachine->OnStateChanged()
        .Pairwise()
        .Subscribe([this](const std::pair<std::string, std::string>& w) {
          if (w.first != "Fever") return;
          // Obstacles still break for a moment after fever ends, so a touch at the very end is not a death.
          feverEndRecently = true;
          feverGraceLeft_ = kFeverGraceSeconds;
        })
        .AddTo(this);
  }
}

void Ball::Start() {
  isPlayer = node().CompareTag("PlayerBall");
  // The tuning is copied once, so later changes to the asset do not reach a started ball. Without
  // the asset the forces and the cap keep their zeros and the ball only swings and creeps.
  if (speedData) {
    Xspeed = speedData->Xspeed;
    YaccelerationForce = speedData->YaccelerationForce;
    YdecelerationForce = speedData->YdecelerationForce;
    YspeedMax = speedData->YspeedMax();
  }
  item = GetComponent<BallItem>();
  isDead = false;
  // Until the first checkpoint is touched, a return leads to the starting height.
  checkPointY = node().position().y;
}

void Ball::Update() {
  // Counted here rather than on a timer stream, so that a fever's end allocates nothing mid-race.
  if (feverEndRecently && (feverGraceLeft_ -= engine::Time::deltaTime()) <= 0.f) feverEndRecently = false;
  // A dead ball neither swings nor creeps, so it stays where it died and its angle is kept for the
  // restart.
  if (!isDead) Move();
}

void Ball::ShowRespawn() {
  if (isPlayer) SpawnFx(fx_Revive, node().position());
}

void Ball::PlaceOnSwing() {
  const engine::Vec3 p = node().position();
  node().SetPosition({kSwing * std::cos(angle), p.y, p.z});
}

// The position uses the angle before it advances, so the first frame continues from the x that
// PlaceOnSwing gave. At 2.5 radians per second a full swing takes about 2.5 seconds.
void Ball::Move() {
  engine::Node& n = node();
  engine::Vec3 p = n.position();
  n.SetPosition({kSwing * std::cos(angle), p.y + kCreep, 0});
  angle += engine::Time::deltaTime() * Xspeed;
  if (!rb) return;
  engine::Vec2 v = rb->velocity();
  float cap = computedYSpeedMax();
  // Fever and the booster climb at their raised cap whatever the finger does: only the normal state asks the brain.
  if (receivingInput || inFeverState()) {
    // Above the cap the ball is braked, not clamped: with a cap of 10 and a factor of 1.5, a ball
    // leaving fever at 15 with input held slows down to 10 over several frames.
    if (v.y < cap)
      rb->AddForce({0, YaccelerationForce});
    else if (v.y > cap)
      rb->AddForce({0, -YdecelerationForce});
  } else if (v.y > YdecelerationForce / rb->mass * engine::Time::deltaTime()) {
    // One braking step takes force / mass * frame time off the speed. With force 50, mass 1 and
    // 1/60 s that is about 0.83, so a ball at 2 brakes here and one at 0.5 is stopped below.
    rb->AddForce({0, -YdecelerationForce});
  } else {
    // The last braking step would carry the ball below zero and down the course: it stops here instead.
    rb->SetVelocity({v.x, 0});
  }
}

float Ball::computedYSpeedMax() const { return YspeedMax * (inFeverState() ? feverFactor : 1.f); }

engine::Vec2 Ball::velocity() const { return {-kSwing * std::sin(angle), rb ? rb->velocity().y : 0.f}; }

bool Ball::inFeverState() const {
  if (!finiteStateMachine) return false;
  State* cur = finiteStateMachine->currentState();
  // The null test matters: with no current state, an unset feverState or boosterState would
  // otherwise compare equal and count as fever.
  return cur && (cur == feverState.get() || cur == boosterState.get());
}

bool Ball::isConnected() const { return finiteStateMachine && finiteStateMachine->isInitialized(); }

bool Ball::clear() const {
  return finiteStateMachine && finiteStateMachine->currentState() &&
         finiteStateMachine->currentState() == clearState.get();
}

void Ball::StartRace() { OnBallStartRace.Invoke(); }

// A kinematic body ignores forces, so Move cannot push the ball again until RestartBall makes it
// dynamic. isDead is left alone here; the caller sets it where the swing must stop too.
void Ball::StopBall() {
  if (!rb) return;
  rb->SetVelocity({0, 0});
  rb->SetBodyType(engine::RigidbodyType2D::Kinematic);
}

void Ball::RestartBall() {
  if (rb) rb->SetBodyType(engine::RigidbodyType2D::Dynamic);
  isDead = false;
}

void Ball::ReturnToCheckpoint() {
  engine::Vec3 p = node().position();
  node().SetPosition({p.x, checkPointY, p.z});
}

int Ball::CompareTo(const Ball& other) const { return node().position().y > other.node().position().y ? -1 : 1; }

void Ball::SpawnFx(engine::Prefab* fx, engine::Vec3 at) {
  if (fx) engine::SpawnPooled(fx, at, kFxSeconds);
}

// Filters out the opponents, so callers may send for every ball.
void Ball::Send(int message) {
  if (isPlayer && coreMessageSender) coreMessageSender->SendCoreMessage(static_cast<CoreMessage>(message));
}

void Ball::OnTriggerEnter2D(engine::Collider2D& other) {
  // Contacts after death are ignored, so a ball cannot die twice or collect anything before it
  // restarts.
  if (isDead) return;
  engine::Node& o = other.node();
  if (auto* capsule = o.GetComponentInParent<FeverCapsule>()) {
    HandleCapsule(*capsule);
  } else if (o.CompareTag("Obstacle")) {
    HandleObstacle(o);
  } else if (o.CompareTag("CheckPoint")) {
    // The ball's own height at the touch is stored, not the checkpoint's, and before the event, so
    // a listener that returns the ball uses the new height.
    checkPointY = node().position().y;
    OnBallPassCheckpoint.Invoke();
  } else if (o.CompareTag("EndLine")) {
    checkPointY = node().position().y;
    OnBallPassEndLine.Invoke();
  }
}

void Ball::HandleCapsule(FeverCapsule& capsule) {
  if (!capsule.CheckBallAvailable(this)) return;
  // Set ahead of the event, so that its listeners can read the picture of the capsule just taken.
  spriteOfLastSeafood = capsule.GetSprite();
  capsule.MarkBall(this);
  if (isPlayer) {
    SpawnFx(fx_Fever, capsule.node().position());
    Send(static_cast<int>(CoreMessage::PLAYER_GET_CAPSULE));
  }
  if (feverHandler) feverHandler->GetFeverCapsule();
  OnBallGetFeverCapsule.Invoke();
}

// The protections are tried from the cheapest to the dearest: fever or its grace costs nothing,
// then all collected capsules go at once, be it one or three, then the shield. Only a ball with
// none of them dies.
void Ball::HandleObstacle(engine::Node& obstacleNode) {
  Obstacle* obstacle = obstacleNode.GetComponent<Obstacle>();
  const engine::Vec3 here = node().position();
  if (inFeverState() || feverEndRecently) {
    SpawnFx(fx_ColorChange, here);
    if (obstacle) obstacle->DestroyedBy(this);
    OnBallBreakObstacle.Invoke();
    Send(static_cast<int>(CoreMessage::PLAYER_DESTROY_OBSTACLE));
    // A break in fever sends both messages, so whoever counts the general one counts this break
    // too.
    Send(static_cast<int>(CoreMessage::PLAYER_DESTROY_OBSTACLE_FEVER));
  } else if (feverHandler && feverHandler->feverCount() > 0) {
    SpawnFx(fx_ColorChange, here);
    feverHandler->SetFeverCount(0);  // the collected capsules are spent
    if (obstacle) obstacle->DestroyedBy(this);
    OnBallBreakObstacle.Invoke();
    Send(static_cast<int>(CoreMessage::PLAYER_DESTROY_OBSTACLE));
  } else if (item && item->hasShield()) {
    SpawnFx(fx_Fever, here);
    item->LoseShield();  // the ball passes through; the obstacle stays
    OnBallBreakObstacle.Invoke();
    Send(static_cast<int>(CoreMessage::PLAYER_DESTROY_OBSTACLE));
  } else {
    // Marked dead and stopped before the event, so listeners see the final state and a restart
    // made by one of them is not undone here.
    isDead = true;
    SpawnFx(fx_Dead, here);
    StopBall();
    OnBallHitObstacle.Invoke();
  }
}
