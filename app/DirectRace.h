#pragma once
#include "engine/object/Component.h"

/// A race launched directly (`--scene InGame`, benches, the trainer's scenarios): sends START_GAME_LOADING shortly
/// after the game machine opened the home screen, so the race is set up behind the loading screen as one played from
/// home is, without a tap, a heart or the start-up.
class DirectRace : public engine::Component {
 public:
  /// Seconds after the start: the home scene's load goes first.
  static constexpr double kDelay = 0.1;
  void Start() override;
};
