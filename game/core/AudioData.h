#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/object/Asset.h"

/// A sound with the pitch and volume it is played at (configuration asset). Shared by every player of that sound.
class AudioData : public engine::Asset {
 public:
  /// The sound ("clip:name"); null plays nothing.
  engine::AudioClip* audioClip = nullptr;
  /// Playback rate, 1 = as recorded.
  float pitch = 1.f;
  /// Gain, 0 to 1.
  float volume = 1.f;

  void Reflect(engine::Reflector& r) override;
};
