#pragma once
#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"

/// The ball's start booster and shield. Only the player's ball ever carries items.
class BallItem : public engine::Component {
 public:
  /// Logs "Set item!" and takes the two choices made before the race.
  void SetItem(bool _booster, bool _shield);
  /// The shield absorbed a hit.
  void LoseShield() { shield.SetValue(false); }
  bool hasShield() const { return shield.Value(); }

  bool startBooster = false;
  engine::rx::ReactiveProperty<bool> shield{false};
};
