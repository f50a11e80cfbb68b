/*
 * Turns events of the player's ball into fixed-length vibrations. `Start` stops early without a
 * config, with vibration off or without a ball; otherwise it registers itself on three events and
 * one per-frame sample, and `OnDestroy` takes the event listeners back.
 */
#include "game/race/Vibrator.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/rx/FrameStreams.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/race/Ball.h"

YORLA_TYPE(Vibrator, engine::Component, gameConfig, playerBall);

void Vibrator::Vibrate(int ms) { engine::Platform::Vibration().Vibrate(ms); }

void Vibrator::Start() {
  if (!gameConfig)
    if (CoreSystem* core = CoreSystem::GetInstance()) gameConfig = core->gameConfig;
  if (!gameConfig) {
    engine::Log::Info(ToString() + " :: no GameConfig; no vibration in this scene");
    return;
  }
  if (!gameConfig->vibrationOn()) return;
  Ball* ball = playerBall.get();
  if (!ball) {
    engine::Log::Info(ToString() + " :: playerBall is not set; no vibration in this scene");
    return;
  }
  // Remembered apart from `playerBall`, so that `OnDestroy` removes the listeners from the very
  // ball that got them.
  listenedBall_.Reset(ball);
  ball->OnBallGetFeverCapsule.AddListener(this, [] { Vibrate(kCapsuleMs); });
  ball->OnBallBreakObstacle.AddListener(this, [] { Vibrate(kBreakMs); });
  ball->OnBallHitObstacle.AddListener(this, [] { Vibrate(kHitMs); });
  // The sampler holds its own reference and reads false once the ball is gone; the filter drops
  // the changes to false, so leaving fever is silent.
  engine::rx::EveryValueChanged([target = engine::Ref<Ball>(ball)] { return target && target->inFeverState(); })
      .Where([](const bool& inFever) { return inFever; })
      .Subscribe([](const bool&) { Vibrate(kFeverMs); })
      .AddTo(this);
}

void Vibrator::OnDestroy() {
  if (Ball* ball = listenedBall_.get()) {
    ball->OnBallGetFeverCapsule.RemoveListener(this);
    ball->OnBallBreakObstacle.RemoveListener(this);
    ball->OnBallHitObstacle.RemoveListener(this);
  }
}
