/*
 * Runs the action on top of a stack of back-button entries while Escape is held, at most once per
 * cool time. Start lays the quit entry at the bottom, other code adds its own through Push, and
 * Update takes the top entry off before invoking it. That order lets an action change the stack
 * itself, as the quit entry does when it pushes its successor.
 */
#include "game/popups/BackbuttonManager.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"

YORLA_TYPE(BackbuttonManager, engine::Component, gameFSM, backbuttonCooltime);

void BackbuttonManager::Push(std::shared_ptr<BackbuttonEvent> entry) {
  backbuttonEventStack_.push_back(std::move(entry));
}

std::shared_ptr<BackbuttonEvent> BackbuttonManager::Pop() {
  if (backbuttonEventStack_.empty()) return nullptr;
  auto top = std::move(backbuttonEventStack_.back());
  backbuttonEventStack_.pop_back();
  return top;
}

BackbuttonEvent* BackbuttonManager::Peek() const {
  return backbuttonEventStack_.empty() ? nullptr : backbuttonEventStack_.back().get();
}

// An unset machine, or one with no current state, counts as not in the lobby, so a press cannot
// quit then.
bool BackbuttonManager::InLobby() const {
  const FiniteStateMachine* fsm = gameFSM.get();
  const State* state = fsm ? fsm->currentState() : nullptr;
  return state && state->stateName == "Lobby";
}

std::shared_ptr<BackbuttonEvent> BackbuttonManager::MakeQuitEntry() {
  // The entry is shared and may outlive this manager, so it holds a Ref that is checked at the
  // press.
  engine::Ref<BackbuttonManager> self(this);
  return std::make_shared<BackbuttonEvent>([self] {
    if (BackbuttonManager* m = self.get()) m->QuitBackbuttonCallback();
  });
}

void BackbuttonManager::QuitBackbuttonCallback() {
  if (InLobby()) {
    engine::Log::Info("Quit Game");
    if (engine::Engine* e = engine::Engine::Current()) e->Quit();
    return;
  }
  Push(MakeQuitEntry());
}

void BackbuttonManager::Start() { Push(MakeQuitEntry()); }

void BackbuttonManager::Update() {
  if (!engine::Input::GetKey(engine::Key::Escape)) {
    pressUnderAd_ = false;
    return;
  }
  // While an ad holds the game (game time stands) the back button is the ad's, and so is the rest of that press.
  if (pressUnderAd_ || engine::Time::timeScale() == 0) {
    pressUnderAd_ = true;
    return;
  }
  if (!backbuttonEventStack_.empty()) {
    const double now = engine::Time::unscaledTime();
    // The first press goes through; the others are dropped until the cool time has passed since it.
    if (!handledOnce_ || now - lastHandled_ >= backbuttonCooltime - 1e-6) {
      handledOnce_ = true;
      lastHandled_ = now;
      if (auto top = Pop()) top->Invoke();
    }
  }
  // Quitting in the lobby pushes nothing back, so the stack can be empty here; outside it the quit
  // entry has already replaced itself.
  if (backbuttonEventStack_.empty() && InLobby()) Push(MakeQuitEntry());
}
