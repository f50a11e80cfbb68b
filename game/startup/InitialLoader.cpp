/*
 * Drives start-up as a chain of done events. Each step but the last raises the progress and
 * executes its successor; the last one takes the state's transition after a delay. Leaving the
 * state then emits the event that others wait on to clear the loading screen.
 */
#include "game/startup/InitialLoader.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/State.h"

YORLA_TYPE(InitialLoader, StateBehaviour, initialLoadingImages, initialLoadingPipeline);

void InitialLoader::OnStateEnter() {
  engine::Time::SetTargetFrameRate(60);
  if (initialLoadingImages) initialLoadingImages->SetActive(true);
  StartInitialLoadingPipeline();
}

void InitialLoader::OnStateExit() {
  engine::Log::Info("Initial loading done");
  StartRoutine(WaitForHomeSceneLoaded());
}

void InitialLoader::OnDestroy() { wiring_.Dispose(); }

engine::Routine InitialLoader::WaitForHomeSceneLoaded() {
  subjectHomeSceneLoaded.OnNext(engine::rx::Unit{});
  co_return;
}

void InitialLoader::StartInitialLoadingPipeline() {
  const std::size_t n = initialLoadingPipeline.size();
  if (n == 0) throw std::out_of_range("InitialLoader :: the start-up pipeline is empty");
  // Checked up front, so a gap in the list is reported before any step has run.
  for (std::size_t i = 0; i < n; ++i)
    if (!initialLoadingPipeline[i])
      throw std::out_of_range("InitialLoader :: start-up step " + std::to_string(i) + " is missing");
  // Drops the wiring of an earlier run; otherwise one done event would execute the next step
  // twice.
  wiring_.Clear();

  wiring_.Add(initialLoadingPipeline[n - 1]->OnProcessDone().Delay(kLeaveDelay).Subscribe([this] {
    if (connectedState)
      connectedState->MakeTransition(0);
    else
      engine::Log::Error(ToString() + " :: no connected state to leave");
  }));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    wiring_.Add(initialLoadingPipeline[i]->OnProcessDone().Subscribe([this, i, n] {
      // With 4 steps, step 0 gives 2/4 and step 2 gives 4/4: the value counts the step about to
      // run, so it is full while the last one works.
      progress.SetValue(static_cast<float>(i + 2) / static_cast<float>(n));
      if (auto& next = initialLoadingPipeline[i + 1]) next->ExecuteProcess();
    }));
  }
  // Started after all the wiring, because a step may report done inside this very call.
  initialLoadingPipeline[0]->ExecuteProcess();
}
