#pragma once
#include <string>
#include <vector>

#include "engine/object/Component.h"

class Ball;
class MapGenerator;

/// What one racer did in one trial.
struct BallTrial {
  std::string brain;
  bool finished = false;
  /// Seconds from the start to the end line (when finished).
  float finishTime = 0;
  int deaths = 0;
  int fevers = 0;
  /// 1-based: the race's own result when it showed one (RaceRecord::resultShown), else finished racers by time,
  /// then the others by height.
  int place = 0;
  /// The ball tagged "PlayerBall".
  bool player = false;
  /// Held more than `TrialRecorder::kHeldSeconds` in one chunk's stretch.
  bool stuck = false;
};

/// What one chunk of the course did to the racers of one trial.
struct ChunkTrial {
  std::string name;
  int deaths = 0;
  /// Of those, the player's ball's.
  int playerDeaths = 0;
  /// Racers that stayed more than `kHeldSeconds` in the chunk's stretch.
  int held = 0;
};

/// Watches the racers of one race from its start, frame by frame, and records each one's finish, deaths and fevers,
/// and where on the course they died or were held. It only reads the balls (no listeners), so it may outlive them:
/// a destroyed ball simply stops counting.
class TrialRecorder {
 public:
  static constexpr float kHeldSeconds = 30;
  static constexpr float kLineReach = 1;

  /// Starts recording `balls` (labelled by `brains`, same order) on the course `map` laid (may be null: no chunks).
  void Begin(const std::vector<Ball*>& balls, const std::vector<std::string>& brains, const MapGenerator* map);
  /// Call once after every frame with the frame's duration.
  void Frame(float dt);
  /// Every racer has crossed the end line.
  bool AllFinished() const;
  float elapsed() const { return elapsed_; }

  /// The racers' records with their places: in `order` (the race's result, first to last) when given, else as
  /// BallTrial::place says.
  std::vector<BallTrial> Results(const std::vector<const Ball*>& order = {}) const;
  const std::vector<ChunkTrial>& chunks() const { return chunks_; }

 private:
  struct Watch {
    engine::Ref<Ball> ball;
    BallTrial trial;
    bool wasDead = false, wasFever = false;
    int chunk = -2;
    float inChunk = 0;
    bool heldCounted = false;
    float lastY = 0;
  };
  int ChunkAt(float y) const;
  std::vector<Watch> watches_;
  std::vector<ChunkTrial> chunks_;
  const MapGenerator* map_ = nullptr;
  float elapsed_ = 0;
};
