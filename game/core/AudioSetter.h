#pragma once
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class AudioSource;
}
class AudioData;

/// Plays one sound through the audio source on its object, obeying the game's switches: the music switch
/// (GameConfig::bgm) when `isBGM` is set, else the sound switch (GameConfig::sound). A switch turned off disables
/// the source, which silences every request; music that plays when loaded starts again when its switch comes back.
/// Scene events call it as "Play" and "PlayOneShot".
class AudioSetter : public engine::Component {
 public:
  /// The sound with its pitch and volume. Scene setting.
  AudioData* audioData = nullptr;
  /// The music switch governs it instead of the sound switch. Scene setting.
  bool isBGM = false;
  /// The audio source of this object, taken when the setter starts.
  engine::Ref<engine::AudioSource> audioSource;

  void Reflect(engine::Reflector& r) override;
  /// Takes the source and follows the switch (its current value first, then every change, for this component's
  /// lifetime).
  void Start() override;

  /// Plays `audioData` as the source's own sound (music, loops), replacing what it played. Silent while the source
  /// is disabled.
  void Play();
  /// Plays `audioData`'s clip once over whatever plays. Silent while the source is disabled.
  void PlayOneShot();

 private:
  /// Start's work, done at most once; a play request that comes before Start (an enter raised by a machine that
  /// started first) binds early, so that it already obeys the switch.
  void Bind();
  void OnSwitch(bool on);
  bool HasSound() const;
  bool bound_ = false;
};
