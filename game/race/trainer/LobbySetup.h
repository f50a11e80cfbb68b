#pragma once
#include "engine/object/Component.h"

namespace engine {
class InputField;
}
class MapGenerateData;

/// The designers' debug lobby: a text field holding the course's level sequence, applied with a button.
class LobbySetup : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<engine::InputField> inputField;
  MapGenerateData* generateData = nullptr;

  void Reflect(engine::Reflector& r) override;
  /// Shows the sequence, each number followed by one space ("0 1 2 1 0 ").
  void Start() override;
  /// Bound to the lobby's button: hands the field's text to the course data.
  void Setup();
};
