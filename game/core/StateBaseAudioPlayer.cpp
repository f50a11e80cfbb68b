/*
 * Ties a sound to one state's enter and exit events. Enabling adds the handlers and remembers the
 * state they went to; disabling takes them off that same state. Playing goes through the
 * AudioSetter, while stopping acts directly on the audio source of this object.
 */
#include "game/core/StateBaseAudioPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/AudioSetter.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

YORLA_TYPE(StateBaseAudioPlayer, engine::Component, connectedFSM, connectedState, playOneShot, stopOnExit, audioSetter)
    .Method("PlayAudio", &StateBaseAudioPlayer::PlayAudio)
    .Method("StopAudio", &StateBaseAudioPlayer::StopAudio);

// A state that is already current when this is enabled does not start the sound; only its next
// enter does.
void StateBaseAudioPlayer::OnEnable() {
  State* state = connectedState.get();
  if (!state) {
    engine::Log::Info(ToString() + " :: connectedState is not set; no state-bound sound");
    return;
  }
  state->OnStateEnter.Add(this, [this] { PlayAudio(); });
  state->OnStateExit.Add(this, [this] { StopAudio(); });
  boundState_.Reset(state);
}

void StateBaseAudioPlayer::OnDisable() {
  // Uses boundState_, not connectedState, which may have been re-linked since and would leave the
  // old handlers attached.
  if (State* state = boundState_.get()) {
    state->OnStateEnter.Remove(this);
    state->OnStateExit.Remove(this);
  }
  boundState_.Reset();
}

void StateBaseAudioPlayer::Start() {
  if (!audioSetter) audioSetter.Reset(GetComponent<AudioSetter>());
}

void StateBaseAudioPlayer::PlayAudio() {
  // Looked up again here because an enter or a scene event can arrive before Start has run.
  if (!audioSetter) audioSetter.Reset(GetComponent<AudioSetter>());
  AudioSetter* setter = audioSetter.get();
  if (!setter) {
    engine::Log::Info(ToString() + " :: no AudioSetter to play");
    return;
  }
  if (playOneShot)
    setter->PlayOneShot();
  else
    setter->Play();
}

void StateBaseAudioPlayer::StopAudio() {
  // Holds for scene events too: without stopOnExit a direct call does nothing.
  if (!stopOnExit) return;
  if (auto* source = GetComponent<engine::AudioSource>()) source->Stop();
}
