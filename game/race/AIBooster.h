#pragma once
#include <vector>

#include "engine/object/Component.h"

class Ball;

/// The rubber band: each time the player's ball passes a checkpoint, opponents far behind are pulled up to a little
/// below the player (losing three capsules), and every opponent behind respawns a little below the player's
/// checkpoint. An unranked player gets no pull on the last stretch before the end line.
///
/// A lead is worth something: while the player leads the whole field, nobody is pulled or respawns above the best
/// opponent, so the band keeps the chase close behind the player but never closes the gap the player opened. Nobody
/// is ever pulled past the player. An opponent stuck in one chunk (no course checkpoint reached for `rescueAfter`
/// seconds of racing: it dies at the same obstacle, waits in front of it or crawls through row after row) is moved up
/// to the next checkpoint of the course, never past the player nor closer than `landBehindMin` below it (as soon as the
/// player is that far ahead); the best-opponent ceiling does not hold for it, or a field stuck together behind a
/// leader would wait there for ever. One already ahead of the player is moved freely, so no race waits on a ball stuck
/// ahead.
class AIBooster : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Reads whether the player is unranked and starts listening to the player's checkpoints.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// The player is less than `lastStretch` below the end line.
  bool IsLastCheckpoint() const;
  void BoostAIBalls();

  // Scene settings.
  engine::Ref<Ball> playerBall;
  std::vector<engine::Ref<Ball>> aiBalls;
  engine::Ref<engine::Node> endline;
  /// The course's checkpoints, where a stuck opponent is moved to.
  std::vector<engine::Ref<engine::Node>> checkPoints;
  /// World units: an opponent further than this below the player is pulled up...
  float pullBehind = 12;
  /// ...to between these two distances below the player (drawn for each).
  float landBehindMin = 12, landBehindMax = 22;
  /// World units below the player's checkpoint where every opponent behind respawns.
  float respawnBehind = 12;
  /// World units before the end line where an unranked player's checkpoints pull nobody.
  float lastStretch = 80;
  /// Seconds of racing in one chunk of the course (no higher course checkpoint reached) after which an opponent is
  /// moved on.
  float rescueAfter = 20;

  bool isUnranked = true;

 private:
  void OnPlayerCheckpoint();
  /// The highest a pull or a respawn may take an opponent now: just below the player, and no higher than the best
  /// opponent while the player leads.
  float Ceiling() const;
  /// Moves a stuck ball on; false where its next checkpoint is not open to it yet.
  bool Rescue(Ball& ball);
  /// The highest course checkpoint at or below the ball.
  float CheckpointReached(const Ball& ball) const;
  /// Follows the start of every opponent of `aiBalls` not followed yet.
  void WatchNewBalls();
  struct Progress {
    float best = -1e30f;  // the highest checkpoint the ball has respawned at
    double since = -1;    // when it last reached a higher one; below 0 before it started racing
  };
  std::vector<Progress> progress_;
};
