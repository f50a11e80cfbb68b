#include "engine/object/Component.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/SceneManager.h"
#include "engine/rx/Disposable.h"
#include "engine/time/Routine.h"

namespace engine {

Component::Component() = default;
Component::~Component() { DisposeAll(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!node_ || !node_->activeInHierarchy()) return;
  if (on) {
    if (!awoken_) {
      awoken_ = true;
      SceneManager::SafeCall(*this, "Awake", &Component::Awake);
    }
    if (!enableNotified_) {
      enableNotified_ = true;
      SceneManager::SafeCall(*this, "OnEnable", &Component::OnEnable);
    }
  } else if (enableNotified_) {
    enableNotified_ = false;
    SceneManager::SafeCall(*this, "OnDisable", &Component::OnDisable);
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
  auto list = std::move(*disposables_);
  disposables_.reset();
  for (auto& d : list) d.Dispose();
}

}  // namespace engine
