#pragma once
#include <vector>

#include "engine/rx/Disposable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/time/Routine.h"
#include "game/core/InitialLoadingProcess.h"
#include "game/core/StateBehaviour.h"

/// Runs the start-up steps one after the other while the first state of the game's machine is current, behind the
/// loading screen; half a second after the last step reports done it takes transition 0 of that state.
class InitialLoader : public StateBehaviour {
 public:
  /// The loading screen's artwork, shown when the pipeline starts. Scene setting.
  engine::Ref<engine::Node> initialLoadingImages;
  /// The steps in the order they run; the scene must keep their dependencies (set-up before the consent notice,
  /// activation before every step that uses the managers, the model before the sign-in). Scene setting.
  std::vector<engine::Ref<InitialLoadingProcess>> initialLoadingPipeline;
  /// Share of the pipeline reached: (i + 2) / N once step i reported done.
  engine::rx::ReactiveProperty<float> progress{0.f};

  /// Seconds between the last step's done and leaving the state.
  static constexpr double kLeaveDelay = 0.5;

  /// One event when the loader's state is left.
  engine::rx::Observable<engine::rx::Unit> OnHomeSceneLoaded() const { return subjectHomeSceneLoaded.AsObservable(); }

  void Reflect(engine::Reflector& r) override;
  /// Caps the frame rate at 60, shows the artwork and starts the pipeline.
  void OnStateEnter() override;
  void OnStateExit() override;
  void OnDestroy() override;

  /// Wires every step to its successor and starts step 0. An empty pipeline is an error of the scene data
  /// (std::out_of_range).
  void StartInitialLoadingPipeline();

 private:
  engine::Routine WaitForHomeSceneLoaded();

  engine::rx::Subject<engine::rx::Unit> subjectHomeSceneLoaded;
  engine::rx::CompositeDisposable wiring_;
};
