#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "game/core/StateBehaviour.h"

namespace YorlaAPI {
class YorlaAPIModel;
}

/// The tutorial's last state: claims the tutorial reward once and, 3 s after the state is entered whatever the
/// server says, shows the fade-out and sends TUTORIAL_DONE, on which the game machine goes home. The announcement
/// it queues carries the pearls the claim brought, read from `apiModel` before the claim and after its answer (the
/// network manager refreshes the account before it answers).
class TutorialDone : public StateBehaviour {
 public:
  /// Seconds between entering the state and leaving the tutorial.
  static constexpr double kLeaveDelay = 3.0;

  /// The fade-out overlay. Scene setting.
  engine::Ref<engine::Node> fadeObject;
  /// The account's model. Scene setting; without it the announcement shows no amount.
  YorlaAPI::YorlaAPIModel* apiModel = nullptr;

  void OnStateEnter() override;
  void Reflect(engine::Reflector& r) override;

 private:
  bool claimed_ = false;
};
