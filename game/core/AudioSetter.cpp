/*
 * Plays a configured sound through the object's audio source while a game switch allows it. Bind
 * finds the source and subscribes to the music or sound switch; OnSwitch then enables or disables
 * the source, and both play methods give up when it is disabled. They call Bind first, so a
 * request made before Start already obeys the switch.
 */
#include "game/core/AudioSetter.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/AudioData.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"

YORLA_TYPE(AudioSetter, engine::Component, audioData, isBGM)
    .Method("Play", &AudioSetter::Play)
    .Method("PlayOneShot", &AudioSetter::PlayOneShot);

void AudioSetter::Start() { Bind(); }

void AudioSetter::Bind() {
  if (bound_) return;
  // Set before subscribing because the switch reports its current value at once: OnSwitch may call
  // Play, which calls Bind again. Without the flag that would subscribe a second time.
  bound_ = true;
  audioSource.Reset(GetComponent<engine::AudioSource>());
  if (!audioSource) engine::Log::Info(ToString() + " :: no AudioSource on this object; it stays silent");
  CoreSystem* core = CoreSystem::GetInstance();
  GameConfig* config = core ? core->gameConfig : nullptr;
  if (!config) {
    engine::Log::Info(ToString() + " :: no GameConfig to follow; the audio source stays as it is");
    return;
  }
  auto& toggle = isBGM ? config->bgm : config->sound;
  toggle.Subscribe([this](bool on) { OnSwitch(on); }).AddTo(this);
}

void AudioSetter::OnSwitch(bool on) {
  engine::AudioSource* source = audioSource.get();
  if (!source) return;
  source->SetEnabled(on);
  // Disabling stopped the music; a source meant to play from the start resumes it.
  if (isBGM && on && source->playOnAwake) Play();
}

bool AudioSetter::HasSound() const {
  if (audioData && audioData->audioClip) return true;
  engine::Log::Info(ToString() + (audioData ? " :: audioData has no audioClip" : " :: audioData is not set"));
  return false;
}

void AudioSetter::Play() {
  Bind();
  audioSource.Reset(GetComponent<engine::AudioSource>());
  engine::AudioSource* source = audioSource.get();
  // HasSound comes last because it logs; a source that is switched off therefore returns without a
  // message about missing sound data.
  if (!source || !source->enabled() || !HasSound()) return;
  source->SetClip(audioData->audioClip);
  source->SetPitch(audioData->pitch);
  source->SetVolume(audioData->volume);
  source->Play();
}

void AudioSetter::PlayOneShot() {
  Bind();
  engine::AudioSource* source = audioSource.get();
  if (!source || !source->enabled() || !HasSound()) return;
  source->SetPitch(audioData->pitch);
  source->SetVolume(audioData->volume);
  source->PlayOneShot(audioData->audioClip);
}
