#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class CharacterSystemData;

/// The pulsing bubble outside the collection that says a mission has unlocked a new character; shown until the
/// collection has been looked at.
class CharacterCheckBubble : public engine::Component {
 public:
  CharacterSystemData* data = nullptr;
  /// Its own image and the text inside its node, found when it starts.
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> text;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
};
