#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "game/core/StateBehaviour.h"

/// The tutorial's last state: claims the tutorial reward once and, 3 s after the state is entered whatever the
/// server says, shows the fade-out and sends TUTORIAL_DONE, on which the game machine goes home.
class TutorialDone : public StateBehaviour {
 public:
  /// Seconds between entering the state and leaving the tutorial.
  static constexpr double kLeaveDelay = 3.0;

  /// The fade-out overlay. Scene setting.
  engine::Ref<engine::Node> fadeObject;

  void OnStateEnter() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool claimed_ = false;
};
