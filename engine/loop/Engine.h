#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/context/Context.h"
#include "engine/object/SceneManager.h"

namespace engine {

/// The frame loop, and the owner of the engine's state: its context (engine/context/Context.h), made and destroyed
/// with it and current while it lives, so a new engine starts clean and two engines never share state. With two
/// engines alive, the newest is current between frames; each one's Step, RunFrames, RunUntil and destructor make its
/// own context current meanwhile, and code acting on the other between frames puts it in place with
/// `Context::Scope use(other.context())`.
///
/// Frame order: 1 input; 2 physics step and trigger dispatch; 3 Start, then Update; 4 routines, the reactive
/// scheduler, tweens; 5 LateUpdate; 6 render (only when a renderer hooked in); 7 destroys, scene loads and unloads.
/// Without a renderer, the Update and LateUpdate of the types that only change the picture (kOnlyLooks) are skipped.
class Engine {
 public:
  enum class Phase { Input, Physics, Render, EndOfFrame };
  using Hook = std::function<void()>;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  /// The engine of the current context, or null.
  static Engine* Current();

  /// Runs one frame of `unscaledDelta` seconds (headless and tests pass exactly 1/60).
  void Step(float unscaledDelta);
  /// Runs `frames` manual frames of 1/60 s.
  void RunFrames(int frames);
  /// Runs manual frames until `done()` holds or `maxSeconds` of game time passed; true when it held.
  bool RunUntil(const std::function<bool()>& done, float maxSeconds);

  /// Subsystems (input, physics, renderer) join the frame through hooks; returns an id for RemoveHook.
  int AddHook(Phase phase, Hook hook);
  void RemoveHook(int id);
  /// True while some hook joins `phase` (for the render phase: while a renderer draws this engine's frames).
  bool HasHooks(Phase phase) const { return hookCounts_[static_cast<size_t>(phase)] > 0; }

  SceneManager& scenes() { return scenes_; }
  Context& context() { return context_; }
  bool quitRequested() const { return quit_; }
  void Quit() { quit_ = true; }

 private:
  void RunHooks(Phase p);
  void CompactHooks();
  int runningHooks_ = 0;
  Context context_;  // before the scenes: made first, destroyed last
  SceneManager scenes_{context_};
  struct HookEntry {
    int id;
    Phase phase;
    Hook fn;
  };
  std::deque<HookEntry> hooks_;
  std::array<int, 4> hookCounts_{};  ///< live hooks per phase
  int nextHook_ = 1;
  bool quit_ = false;
};

}  // namespace engine
