#pragma once
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class AudioSource;
class Button;
}  // namespace engine
class AudioData;

/// The click sound of a button: gives its object an audio source of its own that plays `audioData` once on every
/// click, and follows the sound switch (GameConfig::sound).
class ButtonAudioSetter : public engine::Component {
 public:
  /// The click sound. Scene setting.
  AudioData* audioData = nullptr;

  void Reflect(engine::Reflector& r) override;
  /// Adds the audio source, listens to the button's clicks (when the object has a button) and follows the switch
  /// (its current value first, then every change).
  void Start() override;
  void OnDestroy() override;

  /// The source this setter added; null before Start.
  engine::AudioSource* audioSource() const { return audioSource_.get(); }

 private:
  void OnClick();
  engine::Ref<engine::AudioSource> audioSource_;
  engine::Ref<engine::Button> button_;
};
