#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "game/race/trainer/TrialRecorder.h"
#include "game/rules/TierData.h"

class Ball;
class MapGenerateData;
class ObstacleChunkList;
namespace LogAI {
class MapLog;
}

/// The designers' training scene: builds a tier's course, lets AI balls run it when "Start Race" is tapped, and
/// files every ball's trial into `mapLog` when the trial ends (the timeout's state wires RecordTrial).
class AITrainer : public engine::Component {
 public:
  /// The training scene, made again by RestartRace.
  static constexpr const char* sceneName = "AITrainer";

  void Reflect(engine::Reflector& r) override;
  /// Builds the course of `tier`: the tier manager's standing when it holds one (`--tier`), else the raw pair set
  /// in the scene.
  void Start() override;
  void Update() override;

  MapGenerateData* SelectGenerateData(const TierData& _tier) const;
  /// One random chunk of each level's list, `distanceToNext` + `safeDistance` apart, a checkpoint `safeDistance`
  /// below each and the end line above the last. No checkpoint labels.
  void GenerateMap(const std::vector<int>& level);
  /// Every ball starts racing.
  void StartRace();
  /// The training scene again, from scratch.
  void RestartRace();
  /// Files a log per ball into `mapLog` (seconds per chunk climbed, deaths, start angle, highest point) and writes
  /// the five best to the log.
  void RecordTrial();

  // Scene settings.
  int rawTier = 0, rawRating = 0;
  std::vector<MapGenerateData*> generateDataList;
  std::vector<ObstacleChunkList*> chunkLists;
  std::vector<engine::Ref<engine::Node>> checkPoints;
  engine::Ref<engine::Node> endLine;
  int distanceToNext = 50;
  int safeDistance = 10;
  std::vector<engine::Ref<Ball>> balls;
  LogAI::MapLog* mapLog = nullptr;

  TierData tier;

 private:
  TrialRecorder recorder_;
  std::vector<float> startAngles_;
  bool running_ = false;
  int chunkCount_ = 0;
};
