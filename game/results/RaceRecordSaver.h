#pragma once
#include "engine/object/Component.h"

namespace engine {
class Button;
}

/// The game-over popup's "Save replay": keeps the record of the race just run among the player's saved races (never
/// pruned), for `yorla --replay`. Shown only when there is a race to save; once saved, the button stops taking taps.
class RaceRecordSaver : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  /// The button's click.
  void SaveRecord();

  /// Scene setting.
  engine::Ref<engine::Button> saveButton;
};
