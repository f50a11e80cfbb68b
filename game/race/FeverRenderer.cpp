/*
 * Ties particle effects to the enter, update and exit events of two states, and the music's pitch
 * to changes of the ball's machine. Both state bindings go through Bind, whose handlers are
 * registered under this component so that OnDestroy can remove them together.
 */
#include "game/race/FeverRenderer.h"

#include "engine/audio/AudioSource.h"
#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/rx/Rx.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/Ball.h"

YORLA_TYPE(FeverRenderer, engine::Component, ball, feverState, feverFX, boosterState, boosterFX);

YORLA_TYPE(FeverPitchModifier, engine::Component, ballFSM, bgmSource);

void FeverRenderer::Bind(State& state, engine::Ref<engine::ParticleSystem>& fx) {
  // The handlers hold the address of the member, not a copy, so they see its current value at
  // every call. That address is valid only while this component lives.
  auto* slot = &fx;
  state.OnStateEnter.Add(this, [slot] {
    if (*slot) (*slot)->Play();
  });
  state.OnStateUpdate.Add(this, [this, slot] {
    if (!*slot || !ball) return;
    (*slot)->node().SetRotation(engine::math::Angle(engine::Vec2::Up(), ball->velocity()));
  });
  state.OnStateExit.Add(this, [slot] {
    if (*slot) (*slot)->Stop();
  });
}

void FeverRenderer::Start() {
  if (feverState) Bind(*feverState, feverFX);
  if (boosterState) Bind(*boosterState, boosterFX);
}

void FeverRenderer::OnDestroy() {
  for (State* s : {feverState.get(), boosterState.get()}) {
    if (!s) continue;
    s->OnStateEnter.Remove(this);
    s->OnStateUpdate.Remove(this);
    s->OnStateExit.Remove(this);
  }
}

void FeverPitchModifier::Start() {
  if (!ballFSM) return;
  // Pairs of old and new state let the pitch return to 1 only on leaving Fever; changes between
  // other states leave it alone.
  ballFSM->OnStateChanged()
      .Pairwise()
      .Subscribe([this](const std::pair<std::string, std::string>& w) {
        if (!bgmSource) return;
        if (w.second == "Fever")
          bgmSource->SetPitch(1.5f);
        else if (w.first == "Fever")
          bgmSource->SetPitch(1.f);
      })
      .AddTo(this);
}
