#pragma once
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "game/race/trainer/BalanceReport.h"
#include "game/race/trainer/BalanceTrainer.h"
#include "game/race/trainer/TrialRecorder.h"
#include "game/rules/Tier.h"

class Ball;
class BallControllerBrain;
class InGameRankManager;
class RaceTimeout;

/// One trial of the batch trainer, frame by frame: an engine of its own with the core and race scenes loaded, the
/// racers driven as the options say and nothing that only draws. The countdown's frames come first, then the
/// recorded ones until the trial is over. Main thread only; one at a time (the engine is the running one).
class BalanceTrial {
 public:
  /// Loads the race on `tier`'s course with `seed`; no frame has run yet.
  BalanceTrial(Tier tier, unsigned seed, const TrainerOptions& options);
  BalanceTrial(const BalanceTrial&) = delete;
  BalanceTrial& operator=(const BalanceTrial&) = delete;

  /// Runs the next frame; false, without running one, once the trial is over.
  bool Step();
  /// What the trial recorded; complete once Step answered false.
  RaceRecord Record() const;
  engine::Engine& engine() { return eng_; }

 private:
  void BeginRacing();
  void RacingFrame();

  const TrainerOptions options_;
  engine::Engine eng_;
  BallControllerBrain* smart_ = nullptr;
  BallControllerBrain* dumb_ = nullptr;
  InGameRankManager* rank_ = nullptr;
  RaceTimeout* timeout_ = nullptr;
  Ball* player_ = nullptr;
  TrialRecorder recorder_;
  RaceRecord record_;
  int countdownFrames_ = 0;
  bool racing_ = false;
  bool over_ = false;
  float playerFinishedAt_ = -1;
};
