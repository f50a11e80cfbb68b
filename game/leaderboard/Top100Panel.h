#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "game/server/YorlaAPIModel.h"

namespace engine {
class Prefab;
class RectTransform;
}  // namespace engine
class Top100Record;

/// The top-100 tab: one row per entry of the leaderboard's top_100, stacked downwards in a scrolled rectangle that
/// is made one row taller than the rows (room at the bottom). Rows are made once, as instances of the row prefab,
/// and reused by every later leaderboard; rows past the list's end are hidden.
class Top100Panel : public engine::Component {
 public:
  float gapBetweenRecord = 5;
  /// Replaced at start by the height of the first row.
  float recordHeight = 90;
  /// Scene settings.
  YorlaAPI::YorlaAPIModel* aPIData = nullptr;
  /// The rows made so far; the scene provides at least the first.
  std::vector<engine::Ref<Top100Record>> records;
  /// The scrolled content rectangle.
  engine::Ref<engine::RectTransform> viewPort;
  /// What a new row is made from (the same row as the first).
  engine::Prefab* recordPrefab = nullptr;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  /// The template row; null when the scene gave none.
  Top100Record* firstRecord() const;

 private:
  void Place(Top100Record& row, int index) const;
  void FitViewPort(int rows) const;
  void Fill(const YorlaAPI::Leaderboard& board);
};
