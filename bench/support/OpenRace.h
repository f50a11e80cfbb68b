#pragma once
// Opens a race the way the game does: the loading screen's set-up loads the race scene, dresses and connects every
// opponent, and the race starts on its "done". Benchmarks time the race, so the set-up runs before the timing.
#include <functional>

#include "engine/loop/Engine.h"
#include "engine/object/Node.h"
#include "engine/object/SceneManager.h"
#include "engine/time/Time.h"
#include "game/core/FiniteStateMachine.h"

namespace bench {

/// Loads the loading scene on top of the core scene and runs frames until the race machine has started (at most
/// `maxSeconds` of game time). `raceSceneLoaded` runs once, in the frame the race scene appeared, before the set-up
/// looks for its opponents and before the countdown collects the racers. False when the race never started.
inline bool OpenRaceThroughSetup(engine::Engine& eng, const std::function<void()>& raceSceneLoaded = {},
                                 float maxSeconds = 30.f) {
  eng.scenes().LoadScene("Loading");
  bool seen = false;
  for (int frame = 0; frame < static_cast<int>(maxSeconds * 60); ++frame) {
    eng.Step(engine::kManualFrame);
    if (!seen && eng.scenes().GetScene("InGame")) {
      seen = true;
      if (raceSceneLoaded) raceSceneLoaded();
    }
    engine::Node* n = eng.scenes().FindNode("InGame/RaceMachine");
    auto* machine = n ? n->GetComponent<FiniteStateMachine>() : nullptr;
    if (machine && machine->isInitialized()) return true;
  }
  return false;
}

}  // namespace bench
