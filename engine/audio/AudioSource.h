#pragma once
#include <string>

#include "engine/object/Component.h"

namespace engine {

class AudioClip;

/// Plays clips. Its own sound (Play: music, loops) plus overlapping one-shots (PlayOneShot, from a small shared pool
/// of voices: when all are busy the oldest stops). While the component is disabled or its node inactive, every play
/// request is a silent no-op, and disabling it stops whatever it plays. Pitch and volume changes apply at once to
/// what is playing (its own sound and its one-shots).
///
/// Every accepted request is also recorded (playCount, lastPlay, oneShotCount, lastOneShot), device or not, so
/// tests and scenarios can see what would be heard.
class AudioSource : public Component {
 public:
  struct PlayRecord {
    std::string clip;  // empty when nothing played yet
    float pitch = 1;
    float volume = 1;
    double time = 0;  // on the audio clock
  };

  bool playOnAwake = true;

  AudioClip* clip() const { return clip_; }
  /// The clip Play() plays; a sound already playing goes on.
  void SetClip(AudioClip* clip) { clip_ = clip; }
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  /// Plays `clip` from its start (restarting it when it plays).
  void Play();
  /// Stops its own sound and its one-shots.
  void Stop();
  /// Plays `clip` once at `volume` × volumeScale and the source's pitch, over whatever plays.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);

  /// Its own sound is playing (one-shots do not count).
  bool isPlaying() const;
  /// One-shots of this source still playing.
  int activeOneShots() const;
  /// The pitch its own sound plays at now, as the device has it (the bookkeeping without a device); 0 when silent.
  float playingPitch() const;

  int playCount() const { return playCount_; }
  int oneShotCount() const { return oneShotCount_; }
  const PlayRecord& lastPlay() const { return lastPlay_; }
  const PlayRecord& lastOneShot() const { return lastOneShot_; }

  void OnEnable() override;
  void OnDisable() override;
  ~AudioSource() override;
  void Reflect(Reflector& r) override;

  /// Frees the OpenAL sources of every audio source (the device is closing).
  static void ReleaseAllDeviceSources();
  /// Pauses or resumes the device sources of every audio source (devices without the pause extension).
  static void PauseAllDeviceSources(bool pause);

 private:
  AudioClip* clip_ = nullptr;
  float pitch_ = 1;
  float volume_ = 1;
  bool loop_ = false;
  int voice_ = -1;  // its own voice in the pool's table
  int playCount_ = 0;
  int oneShotCount_ = 0;
  PlayRecord lastPlay_;
  PlayRecord lastOneShot_;
};

}  // namespace engine
