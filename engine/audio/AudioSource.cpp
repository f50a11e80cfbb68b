/*
 * Plays clips through voices, each tracked on the audio clock and, when a device and buffer are
 * there, also on an OpenAL source. An audio source keeps one voice of its own, found by index in a
 * growing table, and borrows one-shot voices from a fixed pool shared by all audio sources.
 * Playing() trusts the device where it holds the sound and falls back to the clock otherwise, so
 * callers get an answer either way. Voices outlive the device: closing it only takes their OpenAL
 * sources.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/object/Reflect.h"

namespace engine {

YORLA_TYPE(AudioSource, Component, clip_, pitch_, volume_, loop_, playOnAwake)
    .Method("Play", &AudioSource::Play)
    .Method("Stop", &AudioSource::Stop)
    .Method("SetPitch", &AudioSource::SetPitch);

namespace {
constexpr size_t kOneShotVoices = 16;
// OpenAL needs a pitch above zero, and at zero the clock would never reach a clip's end. A
// requested 0 plays at 0.01, where a 1 s clip takes 100 s.
constexpr float kMinPitch = 0.01f;

/// One sound being played: on an OpenAL source when the device has the clip, else only on the audio clock.
struct Voice {
  const AudioSource* owner = nullptr;
  AudioClip* clip = nullptr;
  ALuint source = 0;
  float pitch = 1;
  float volume = 1;
  float scale = 1;  // a one-shot's volume scale
  bool loop = false;
  bool active = false;
  double started = 0;
  double segmentStart = 0;  // clock time of the last pitch change
  double consumed = 0;      // clip seconds played before segmentStart

  bool OnDevice() const { return source != 0 && AudioDevice::isOpen(); }

  // On the device, a stopped source that still has its buffer has played to its end. A clip of
  // length 0 never counts as playing, not even looped.
  bool Playing() const {
    if (!active || !clip) return false;
    if (OnDevice()) {
      ALint state = AL_STOPPED;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING || state == AL_PAUSED) return true;
      // Not started on the device (no buffer): fall through to the clock.
      ALint buffer = 0;
      alGetSourcei(source, AL_BUFFER, &buffer);
      if (buffer != 0) return false;
    }
    float len = clip->length();
    if (len <= 0) return false;
    if (loop) return true;
    // Each stretch of constant pitch is counted apart. A 5 s clip played for 2 s at pitch 1 has
    // consumed 2; switched to pitch 2, it ends 1.5 s later, as 2 + 1.5 × 2 = 5.
    return consumed + (AudioDevice::Clock() - segmentStart) * pitch < len;
  }

  void Start(const AudioSource* by, AudioClip* c, float p, float v, float s, bool l) {
    // Also detaches the old buffer. Without that, a new clip that gets no buffer would leave the
    // old one on the source, and Playing() would take it for finished instead of using the clock.
    Stop();
    owner = by;
    clip = c;
    pitch = std::max(p, kMinPitch);
    volume = v;
    scale = s;
    loop = l;
    active = true;
    started = segmentStart = AudioDevice::Clock();
    consumed = 0;
    if (!AudioDevice::isOpen()) return;
    unsigned buffer = c->buffer();
    if (!buffer) return;
    // The OpenAL source is made on first need and kept for later plays, until ReleaseSource.
    if (!source) alGenSources(1, &source);
    if (!source) return;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcef(source, AL_GAIN, volume * scale);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    // A device held without the pause extension holds its sources one by one.
    if (AudioDevice::paused()) alSourcePause(source);
  }

  void Stop() {
    if (OnDevice()) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
    }
    active = false;
  }

  void SetPitch(float p) {
    double now = AudioDevice::Clock();
    // Books the time so far at the old pitch, so this has to come before pitch changes.
    consumed += (now - segmentStart) * pitch;
    segmentStart = now;
    pitch = std::max(p, kMinPitch);
    if (OnDevice()) alSourcef(source, AL_PITCH, pitch);
  }

  void SetVolume(float v) {
    volume = v;
    if (OnDevice()) alSourcef(source, AL_GAIN, volume * scale);
  }

  void SetLoop(bool l) {
    if (Playing() && !loop && l) {
      // Looping on from where the clip stands now.
      double now = AudioDevice::Clock();
      consumed += (now - segmentStart) * pitch;
      segmentStart = now;
    }
    loop = l;
    if (OnDevice()) alSourcei(source, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
  }

  // Stop comes first so that the source is no longer playing or tied to a buffer when it is
  // deleted. With the device closed only the stale name is dropped.
  void ReleaseSource() {
    Stop();
    if (source && AudioDevice::isOpen()) alDeleteSources(1, &source);
    source = 0;
  }
};

struct Voices {
  std::array<Voice, kOneShotVoices> oneShots;
  std::vector<Voice> own;  // by slot; an audio source takes one on its first Play
  std::vector<int> freeSlots;
};

Voices& V() {
  // Never destroyed: audio sources may outlive static destruction order.
  static auto* v = new Voices();
  return *v;
}

// Takes the first voice that is not playing. When all 16 are busy it returns the one started
// earliest, whichever audio source owns it; Start then cuts that sound off and changes the owner.
Voice& FreeOneShot() {
  auto& shots = V().oneShots;
  Voice* oldest = &shots[0];
  for (auto& v : shots) {
    if (!v.Playing()) return v;
    if (v.started < oldest->started) oldest = &v;
  }
  return *oldest;
}

template <class F>
void ForOwnOneShots(const AudioSource* owner, F f) {
  for (auto& v : V().oneShots)
    if (v.owner == owner) f(v);
}
}  // namespace

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  if (voice_ >= 0) V().own[voice_].SetPitch(pitch);
  ForOwnOneShots(this, [&](Voice& v) { v.SetPitch(pitch); });
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  if (voice_ >= 0) V().own[voice_].SetVolume(volume);
  ForOwnOneShots(this, [&](Voice& v) { v.SetVolume(volume); });
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_ >= 0) V().own[voice_].SetLoop(loop);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled() || !clip_) return;
  auto& voices = V();
  // The slot is kept as an index because emplace_back can move the voices in memory. Slots given
  // back by destroyed audio sources are used first.
  if (voice_ < 0) {
    if (!voices.freeSlots.empty()) {
      voice_ = voices.freeSlots.back();
      voices.freeSlots.pop_back();
    } else {
      voice_ = static_cast<int>(voices.own.size());
      voices.own.emplace_back();
    }
  }
  voices.own[voice_].Start(this, clip_, pitch_, volume_, 1, loop_);
  ++playCount_;
  // Records the pitch as requested, without the lower limit the voice applies; playingPitch()
  // shows the limited one.
  lastPlay_ = {clip_->name(), pitch_, volume_, AudioDevice::Clock()};
}

void AudioSource::Stop() {
  if (voice_ >= 0) V().own[voice_].Stop();
  ForOwnOneShots(this, [](Voice& v) {
    v.Stop();
    v.owner = nullptr;
  });
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!isActiveAndEnabled() || !clip) return;
  // The scale stays in the voice, apart from the volume, so a later SetVolume keeps it: scale 0.5
  // gives a gain of 0.5 at volume 1 and 0.2 at volume 0.4.
  FreeOneShot().Start(this, clip, pitch_, volume_, volumeScale, false);
  ++oneShotCount_;
  lastOneShot_ = {clip->name(), pitch_, volume_ * volumeScale, AudioDevice::Clock()};
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && V().own[voice_].Playing(); }

int AudioSource::activeOneShots() const {
  int n = 0;
  for (auto& v : V().oneShots)
    if (v.owner == this && v.Playing()) ++n;
  return n;
}

float AudioSource::playingPitch() const {
  if (!isPlaying()) return 0;
  const Voice& v = V().own[voice_];
  if (v.OnDevice()) {
    ALfloat p = 0;
    alGetSourcef(v.source, AL_PITCH, &p);
    return p;
  }
  return v.pitch;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// The voice tables outlive this object, so no voice may keep pointing at it: a new audio source at
// the same address would take over its one-shots.
AudioSource::~AudioSource() {
  auto& voices = V();
  if (voice_ >= 0) {
    voices.own[voice_].ReleaseSource();
    voices.own[voice_].owner = nullptr;
    voices.freeSlots.push_back(voice_);
    voice_ = -1;
  }
  ForOwnOneShots(this, [](Voice& v) {
    v.Stop();
    v.owner = nullptr;
  });
}

void AudioSource::ReleaseAllDeviceSources() {
  auto& voices = V();
  for (auto& v : voices.own) v.ReleaseSource();
  for (auto& v : voices.oneShots) v.ReleaseSource();
}

void AudioSource::PauseAllDeviceSources(bool pause) {
  auto visit = [pause](Voice& v) {
    if (!v.OnDevice()) return;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // The state check matters on resume: alSourcePlay continues a paused source but would start a
    // finished one from the beginning.
    if (pause && state == AL_PLAYING) alSourcePause(v.source);
    if (!pause && state == AL_PAUSED) alSourcePlay(v.source);
  };
  auto& voices = V();
  for (auto& v : voices.own) visit(v);
  for (auto& v : voices.oneShots) visit(v);
}

}  // namespace engine
