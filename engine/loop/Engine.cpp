#include "engine/loop/Engine.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/rx/FrameScheduler.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {
struct CurrentEngine {
  Engine* engine = nullptr;
};
}  // namespace

Engine::Engine() {
  context_.MakeCurrent();
  context_.Get<CurrentEngine>().engine = this;
}

Engine::~Engine() {
  Context::Scope own(context_);
  scenes_.UnloadAll();
  // The hooks (and what they own, the physics world) go while this engine's context is still in place; moved out
  // first, so a hook that removes hooks as it goes finds none.
  auto hooks = std::move(hooks_);
  hooks.clear();
}

Engine* Engine::Current() { return Context::Here<CurrentEngine>().engine; }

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
  Context::Scope own(context_);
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
  Context::Scope own(context_);
  for (int i = 0; i < frames && !quit_; ++i) Step(kManualFrame);
}

bool Engine::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  Context::Scope own(context_);
  int frames = static_cast<int>(maxSeconds * 60.f + 0.5f);
  for (int i = 0; i < frames && !quit_; ++i) {
    if (done()) return true;
    Step(kManualFrame);
  }
  return done();
}

}  // namespace engine
