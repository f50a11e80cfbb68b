#pragma once
#include <string>

#include "engine/math/Math.h"
#include "engine/object/Component.h"

namespace engine {
class SpriteRenderer;
class WorldText;
}  // namespace engine

/// How a player tells one rival from another, and every rival from the player: the rival's own colour on a ring
/// around its ball and on a name tag beside it, and on its dot on the race's progress bar. The character look stays
/// the race set-up's choice; this only marks the ball. Sits on an opponent's ball.
class RivalMark : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Start hook: paints the ring and the tag in `color`.
  void Start() override;
  /// Writes the rival's name on its tag (the race set-up calls it when it connects the opponent's record).
  void ShowName(const std::string& name);

  /// The rival's colour. Scene setting, one of its own per opponent.
  engine::Color color{1, 1, 1, 1};
  /// The ring around the ball and the name tag. Scene settings; either may be unset.
  engine::Ref<engine::SpriteRenderer> ring;
  engine::Ref<engine::WorldText> nameTag;
};
