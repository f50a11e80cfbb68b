#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Subject.h"

/// Base of every start-up step. The loader calls ExecuteProcess once and starts the next step when the step
/// reports done; a step that never reports done keeps the game on the loading screen.
class InitialLoadingProcess : public engine::Component {
 public:
  /// Starts the step's work; it may finish at once or frames later, and then calls ProcessDone exactly once.
  virtual void ExecuteProcess() = 0;
  /// One event each time the step reports done.
  engine::rx::Observable<engine::rx::Unit> OnProcessDone() const { return SubjectProcessDone.AsObservable(); }
  /// Reports the step done: one event on OnProcessDone.
  void ProcessDone() { SubjectProcessDone.OnNext(engine::rx::Unit{}); }

 protected:
  InitialLoadingProcess() = default;

 private:
  engine::rx::Subject<engine::rx::Unit> SubjectProcessDone;
};
