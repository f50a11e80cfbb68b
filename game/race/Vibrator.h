#pragma once
#include "engine/object/Component.h"
#include "engine/object/Object.h"

class Ball;
class GameConfig;

/// The race's vibrations for the player's ball: 50 ms for a fever capsule, 100 ms for a broken obstacle and for a
/// death, 1000 ms whenever the ball goes into fever (or starts with a booster). Whether it vibrates at all is decided
/// once, when it starts: a switch turned on later in the race does not wake it.
class Vibrator : public engine::Component {
 public:
  static constexpr int kCapsuleMs = 50;
  static constexpr int kBreakMs = 100;
  static constexpr int kHitMs = 100;
  static constexpr int kFeverMs = 1000;

  /// The switch it reads (GameConfig::vibrationOn). Scene setting; the locator's when unset.
  GameConfig* gameConfig = nullptr;
  /// The player's ball. Scene setting.
  engine::Ref<Ball> playerBall;

  void Reflect(engine::Reflector& r) override;
  /// With vibration on: listens to the ball's capsule, break and hit events and samples its fever every frame (the
  /// first sample included). With vibration off: nothing, for the rest of the scene.
  void Start() override;
  void OnDestroy() override;

 private:
  static void Vibrate(int ms);
  engine::Ref<Ball> listenedBall_;
};
