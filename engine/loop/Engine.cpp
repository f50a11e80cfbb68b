#include "engine/loop/Engine.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/object/Loader.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine() {
  g_engine = this;
  Time::Reset();
  Input::Reset();
  RoutineScheduler::Instance().Reset();
  rx::FrameScheduler::Instance().Reset();
  tween::TweenManager::Instance().Reset();
}

Engine::~Engine() {
  scenes_.UnloadAll();
  RoutineScheduler::Instance().Reset();
  rx::FrameScheduler::Instance().Reset();
  tween::TweenManager::Instance().Reset();
  if (g_engine == this) g_engine = nullptr;
}

Engine* Engine::Current() { return g_engine; }

int Engine::AddHook(Phase phase, Hook hook) {
  if (hook) ++hookCounts_[static_cast<size_t>(phase)];
  hooks_.push_back({nextHook_, phase, std::move(hook)});
  return nextHook_++;
}

void Engine::RemoveHook(int id) {
  // A hook may remove itself or another while hooks run: clear it now, drop it when no hook runs.
  for (auto& h : hooks_)
    if (h.id == id && h.fn) {
      h.fn = nullptr;
      --hookCounts_[static_cast<size_t>(h.phase)];
    }
  if (runningHooks_ == 0) CompactHooks();
}

void Engine::CompactHooks() {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](auto& h) { return !h.fn; }), hooks_.end());
}

void Engine::RunHooks(Phase p) {
  ++runningHooks_;
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].phase == p && hooks_[i].fn) hooks_[i].fn();  // a deque keeps it in place if hooks are added
  if (--runningHooks_ == 0) CompactHooks();
}

void Engine::Step(float unscaledDelta) {
  Time::BeginFrame(unscaledDelta);
  Input::BeginFrame();
  RunHooks(Phase::Input);
  RunHooks(Phase::Physics);
  // Without a renderer in the render phase nothing is drawn: what only changes the picture skips its frame.
  const bool drawn = HasHooks(Phase::Render);
  scenes_.RunStart();
  scenes_.RunUpdate(drawn);
  RoutineScheduler::Instance().Tick();
  rx::FrameScheduler::Instance().Tick(Time::deltaTime());
  tween::TweenManager::Instance().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
  scenes_.RunLateUpdate(drawn);
  RunHooks(Phase::Render);
  scenes_.EndOfFrame(Time::deltaTime());
  RunHooks(Phase::EndOfFrame);
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) Step(kManualFrame);
}

bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  int frames = static_cast<int>(maxSeconds * 60.f + 0.5f);
  for (int i = 0; i < frames && !quit_; ++i) {
    if (done()) return true;
    Step(kManualFrame);
  }
  return done();
}

}  // namespace engine
