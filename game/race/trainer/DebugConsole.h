#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class InputField;
}
class BallSpeedData;

/// A debug screen for the ball's tuning: four inputs show the swing rate, the speed cap of the player's tier and the
/// climbing and braking forces, and edits go straight into the asset (balls read it when they start, so the next race
/// uses them). The cap comes from the per-tier list and is shown only. Text that is not a number is replaced by the
/// current value.
class DebugConsole : public engine::Component {
 public:
  /// The tuning asset. Scene setting.
  BallSpeedData* ballSpeedData = nullptr;
  /// Xspeed, the cap YspeedMax, YaccelerationForce and YdecelerationForce. Scene settings.
  engine::Ref<engine::InputField> xMax, yMax, yAcc, yDec;

  void Reflect(engine::Reflector& r) override;
  /// Fills the inputs and listens to their edits.
  void Start() override;
  void OnDestroy() override;

  /// A decimal number ("2.5", "-3", " 40 ", "1e2"); nothing for anything else, infinities and NaN included.
  static std::optional<float> ParseNumber(std::string_view text);
  /// The shortest decimal text that reads back as `value` ("2.5", "40").
  static std::string FormatNumber(float value);

 private:
  /// Reads the edited text into `field` (null: shown only); resets the input to `current()` when it is no number.
  void OnEdit(engine::InputField& input, const std::string& text, float* field, float (*current)(const BallSpeedData&));
  void Listen(engine::InputField* input, float* field, float (*current)(const BallSpeedData&));
};
