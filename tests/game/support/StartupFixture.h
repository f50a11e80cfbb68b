#pragma once
#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/sdk/Sdks.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/InitialLoadingProcess.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/startup/InitialLoader.h"
#include "game/support/HomeFixture.h"

/// A start-up step that writes down when it runs; it reports done at once unless told to wait.
class RecordedStep : public InitialLoadingProcess {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string name;
  bool waits = false;
  void ExecuteProcess() override {
    journal->push_back(name);
    if (!waits) ProcessDone();
  }
};

/// The home fixture's scenes with fresh platform fakes and SDK stand-ins, and a game machine whose first state
/// "Loading" carries the loader and leads to "Lobby".
class StartupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    fakes_ = engine::Platform::Reset();
    engine::Sdks::Reset();
    engine::Node* m = screen_->CreateRoot("GameMachine");
    fsm_ = m->AddComponent<FiniteStateMachine>();
    loading_ = m->CreateChild("Loading")->AddComponent<State>();
    loading_->stateName = "Loading";
    lobby_ = m->CreateChild("Lobby")->AddComponent<State>();
    lobby_->stateName = "Lobby";
    fsm_->stateList = {loading_, lobby_};
    auto* t = loading_->node().AddComponent<SimpleTransition>();
    t->targetState = lobby_;
    loading_->transitions.push_back(t);
    loader_ = loading_->node().AddComponent<InitialLoader>();
    loader_->connectedFSM = fsm_;
    loader_->connectedState = loading_;
    // Bound when enabled, as after a scene load: the links are set by now.
    loader_->SetEnabled(false);
    loader_->SetEnabled(true);
  }
  RecordedStep* Step(const std::string& name, bool waits = false) {
    auto* s = screen_->CreateRoot("Step " + name)->AddComponent<RecordedStep>();
    s->journal = &journal_;
    s->name = name;
    s->waits = waits;
    return s;
  }
  /// Enters the loading state: the pipeline starts.
  void Launch() {
    fsm_->initializeOnStart = true;
    Frames(1);
  }
  std::string Current() const { return fsm_->currentState() ? fsm_->currentState()->stateName : "-"; }

  engine::PlatformFakes fakes_{};
  FiniteStateMachine* fsm_ = nullptr;
  State* loading_ = nullptr;
  State* lobby_ = nullptr;
  InitialLoader* loader_ = nullptr;
  std::vector<std::string> journal_;
};
