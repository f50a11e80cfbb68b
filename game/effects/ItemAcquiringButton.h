#pragma once
#include "engine/object/Component.h"

namespace engine {
class Button;
}

/// A button that makes a heart and/or a pearl fly from where it stands to its counter when tapped.
class ItemAcquiringButton : public engine::Component {
 public:
  bool heart = false;
  bool pearl = false;

  /// Sends ACQUIRE_HEART when `heart` is set, then ACQUIRE_PEARL when `pearl` is set, with one payload holding the
  /// button's world position. Also what a tap on the node's button does.
  void Acquire();

  void Reflect(engine::Reflector& r) override;
  /// Makes sure the node has a message sender and listens to the node's button, if any.
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Button> button_;
};
