#pragma once
#include "engine/object/Component.h"
#include "engine/tween/Tween.h"
#include "game/core/StateBehaviour.h"

namespace engine {
class CanvasGroup;
}
class BallItem;

/// First-race hints on the race screen: what the fever gauge counts and, when the player races with them, what the
/// shield and the booster do. Each hint shows from the countdown until a few seconds into the race, then fades; it
/// is shown in the first race it concerns and never again, which the preference store keeps under "raceHintsSeen"
/// (one bit per hint). Bound to the race machine's countdown state; sits on a node that stays active.
class RaceHints : public StateBehaviour {
 public:
  enum Hint : int { kFever = 1, kShield = 2, kBooster = 4, kAll = 7 };
  static constexpr const char* kSeenKey = "raceHintsSeen";

  void Reflect(engine::Reflector& r) override;
  /// Countdown entered: shows the hints not seen yet and marks them seen.
  void OnStateEnter() override;
  /// The race starts: the hints stay `showSeconds` longer, then fade in `fadeSeconds`.
  void OnStateExit() override;

  /// The hints already seen, read from the preference store (a value that is no set of hints counts as none).
  static int Seen();

  // Scene settings.
  /// The player's items, which decide whether the shield and booster hints concern this race.
  engine::Ref<BallItem> playerItem;
  /// Holds every hint and fades them together; inactive while none shows (and in the scene).
  engine::Ref<engine::CanvasGroup> group;
  engine::Ref<engine::Node> feverHint, shieldHint, boosterHint;
  float showSeconds = 3.f;
  float fadeSeconds = 0.5f;

 private:
  void Hide();
  int shown_ = 0;
  engine::tween::Tween fade_;
};
