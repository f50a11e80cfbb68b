/*
 * Keeps a component's enabled flag, its hook calls and its place on the SceneManager's frame lists
 * in step. SetEnabled records the flag and, on an active node, sends Awake if it is still due and
 * then OnEnable, or OnDisable; enableNotified_ keeps those two paired. The component also holds
 * its routines and subscriptions, and the destructor disposes the subscriptions.
 */
#include "engine/object/Component.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/SceneManager.h"
#include "engine/rx/Disposable.h"
#include "engine/time/Routine.h"

namespace engine {

Component::Component() = default;
Component::~Component() {
  // A component destroyed while still listed must leave the frame lists, which would otherwise
  // refer to a dead object.
  if (listed_)
    if (SceneManager* sm = SceneManager::Current()) sm->Unlist(*this);
  DisposeAll();
}

void Component::NotifyEnable() {
  enableNotified_ = true;
  // Listed before the hook runs, so an OnEnable that switches the component off again leaves it off every list.
  if (SceneManager* sm = SceneManager::Current()) sm->List(*this);
  SceneManager::SafeCall(*this, "OnEnable", &Component::OnEnable);
}

void Component::NotifyDisable() {
  // Cleared before the hook, so an OnDisable that switches the component on again gets its
  // OnEnable.
  enableNotified_ = false;
  if (listed_)
    if (SceneManager* sm = SceneManager::Current()) sm->Unlist(*this);
  SceneManager::SafeCall(*this, "OnDisable", &Component::OnDisable);
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Without an active node only the flag changes; no hook is sent from here.
  if (!node_ || !node_->activeInHierarchy()) return;
  if (on) {
    if (!awoken_) {
      // Set before the call, so that toggling the component inside Awake cannot run Awake again.
      awoken_ = true;
      SceneManager::SafeCall(*this, "Awake", &Component::Awake);
    }
    // Awake may have switched the component off and on and so already sent OnEnable; the flag
    // prevents a second one.
    if (!enableNotified_) NotifyEnable();
  } else if (enableNotified_) {
    NotifyDisable();
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

std::string Component::ToString() const {
  return (node_ ? node_->name : std::string("?")) + " (" + (typeName_.empty() ? "Component" : typeName_) + ")";
}

RoutineHandle Component::StartRoutine(Routine routine) {
  auto state = RoutineScheduler::Instance().Start(std::move(routine), this);
  if (!state) return {};
  routines_.push_back(state);
  return state;
}

void Component::StopRoutine(const RoutineHandle& handle) {
  auto target = handle.lock();
  if (!target) return;
  // The handle is typeless, so this cast holds only for handles that came from StartRoutine.
  static_cast<RoutineScheduler::State*>(target.get())->stopped = true;
  routines_.erase(std::remove(routines_.begin(), routines_.end(), target), routines_.end());
}

void Component::StopAllRoutines() {
  for (auto& r : routines_) static_cast<RoutineScheduler::State*>(r.get())->stopped = true;
  routines_.clear();
}

void Component::AddDisposable(const rx::Disposable& d) {
  if (!disposables_) disposables_ = std::make_unique<std::vector<rx::Disposable>>();
  disposables_->push_back(d);
}

void Component::DisposeAll() {
  if (!disposables_) return;
  // The list is moved out first, so a Dispose that adds to this component cannot change the vector
  // being walked.
  auto list = std::move(*disposables_);
  disposables_.reset();
  for (auto& d : list) d.Dispose();
}

}  // namespace engine
