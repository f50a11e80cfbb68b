/*
 * Plays a sound once per button click through an audio source added for that purpose. Start wires
 * both inputs: the button's click leads to OnClick, and the sound switch enables or disables the
 * source. OnClick reads that enabled state instead of asking the configuration, so without a
 * configuration the source simply stays as it was added.
 */
#include "game/core/ButtonAudioSetter.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "game/core/AudioData.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"

YORLA_TYPE(ButtonAudioSetter, engine::Component, audioData);

void ButtonAudioSetter::Start() {
  audioSource_.Reset(node().AddComponent<engine::AudioSource>());
  button_.Reset(GetComponent<engine::Button>());
  if (button_) {
    audioSource_->playOnAwake = false;
    button_->onClick.AddListener(this, [this] { OnClick(); });
  }
  CoreSystem* core = CoreSystem::GetInstance();
  GameConfig* config = core ? core->gameConfig : nullptr;
  if (!config) {
    engine::Log::Info(ToString() + " :: no GameConfig to follow; the click sound stays on");
    return;
  }
  config->sound
      .Subscribe([this](bool on) {
        if (auto* source = audioSource_.get()) source->SetEnabled(on);
      })
      .AddTo(this);
}

void ButtonAudioSetter::OnDestroy() {
  // The listener captures this component, so it has to go before the component does; the button
  // may already be gone.
  if (auto* button = button_.get()) button->onClick.RemoveListener(this);
}

void ButtonAudioSetter::OnClick() {
  engine::AudioSource* source = audioSource_.get();
  if (!source || !source->enabled()) return;
  if (!audioData || !audioData->audioClip) {
    engine::Log::Info(ToString() + (audioData ? " :: audioData has no audioClip" : " :: audioData is not set"));
    return;
  }
  // Applied on each click, so edits to the shared sound asset are heard from the next click on.
  source->SetPitch(audioData->pitch);
  source->SetVolume(audioData->volume);
  source->PlayOneShot(audioData->audioClip);
}
