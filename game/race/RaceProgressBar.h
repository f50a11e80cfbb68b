#pragma once
#include <vector>

#include "engine/object/Component.h"

namespace engine {
class RectTransform;
}
class Ball;
class MapGenerator;

/// The race screen's course map: a track from the start (bottom) to the end line (top) with a tick at every
/// checkpoint and a marker per racer at its height, rivals' in their own colours (RivalMark). A racer that takes no
/// part (its machine not started) shows no marker. Every frame it only moves markers whose height changed; a look
/// only, so it stands still while nothing draws the frames (a trainer's trial, a benchmark's race).
class RaceProgressBar : public engine::Component {
 public:
  static constexpr bool kOnlyLooks = true;
  void Reflect(engine::Reflector& r) override;
  /// Start hook: takes the start height from the first racer (the balls stand on the start line then) and paints
  /// each rival's marker in its colour.
  void Start() override;
  void Update() override;

  /// Where a height `y` sits on the track, from 0 (the start) to 1 (the end line and above).
  float Progress(float y) const;

  // Scene settings.
  /// The course: its end line and checkpoints place the track's ends and ticks.
  engine::Ref<MapGenerator> course;
  /// The racers, each with its marker at the same index (children of `track`, anchored at its bottom).
  std::vector<engine::Ref<Ball>> racers;
  std::vector<engine::Ref<engine::RectTransform>> markers;
  engine::Ref<engine::RectTransform> track;
  /// One per checkpoint the scene holds; those beyond the course's chunks are hidden.
  std::vector<engine::Ref<engine::RectTransform>> ticks;

 private:
  void PlaceTicks();
  float startY_ = 0;
  bool ticksPlaced_ = false;
};
