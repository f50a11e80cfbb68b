/*
 * Runs a finite state machine through real engine frames and compares the order of its callbacks
 * with exact lists of text. State handlers, the published-name subscription and test behaviours
 * append to one shared record, so their order relative to each other is checked too. A test
 * usually adds transitions, initializes the machine, empties the record, makes a request and then
 * compares what was added. With no delay the order is exit, publish, enter; with a delay the
 * target is entered at the request, and exit and publish follow on arrival.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/time/Time.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/SimpleTransition.h"
#include "game/core/State.h"
#include "game/core/StateBehaviour.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class RecordingBehaviour : public StateBehaviour {
 public:
  // Borrowed from the fixture and dereferenced without a check, so it must be set before the
  // behaviour can hear any event.
  std::vector<std::string>* calls = nullptr;
  void OnStateEnter() override { calls->push_back("behaviour enter"); }
  void OnStateUpdate() override { calls->push_back("behaviour update"); }
  void OnStateExit() override { calls->push_back("behaviour exit"); }
};

/// A machine "Machine" with states A, B (children) and whatever transitions a test adds. Every event of every
/// state, and every published name, is recorded together with what the machine looked like at that moment.
class StateMachine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("S");
    root_ = scene_->CreateRoot("Machine");
    fsm_ = root_->AddComponent<FiniteStateMachine>();
    a_ = AddState("A");
    b_ = AddState("B");
    fsm_->OnStateChanged()
        .Subscribe([this](const std::string& name) { calls_.push_back("published " + name + Look()); })
        .AddTo(fsm_);
  }

  // The position in stateList matters: A is added first, so it is state 0, the one Initialize
  // enters. These recording handlers are attached at creation, ahead of those of any behaviour
  // enabled later, which is why a state's own line comes before the behaviour's line in the
  // record.
  State* AddState(const std::string& name) {
    auto* s = root_->CreateChild(name)->AddComponent<State>();
    s->stateName = name;
    fsm_->stateList.push_back(s);
    // The name is captured by value because the parameter is a reference that ends with this call,
    // while the handler runs later.
    s->OnStateEnter.Add(this, [this, name] { calls_.push_back(name + " enter" + Look()); });
    s->OnStateUpdate.Add(this, [this, name] { calls_.push_back(name + " update"); });
    s->OnStateExit.Add(this, [this, name] { calls_.push_back(name + " exit" + Look()); });
    return s;
  }

  // The order of calls sets the index that MakeTransition takes: the first transition added from a
  // state is 0, the next is 1. The component sits on the source state's node, so it goes away with
  // the machine's tree.
  SimpleTransition* AddTransition(State* from, State* to, float delay) {
    auto* t = from->node().AddComponent<SimpleTransition>();
    t->targetState = to;
    t->delay = delay;
    from->transitions.push_back(t);
    return t;
  }

  /// " [current, inTransition]" at the moment of a call.
  std::string Look() const {
    // The dash stands for a machine that has no current state yet.
    State* cur = fsm_->currentState();
    return " [" + (cur ? cur->stateName : std::string("-")) + (fsm_->inTransition() ? ", moving]" : "]");
  }

  // Hands over the record and leaves it empty, so the next comparison covers only what happened
  // since.
  std::vector<std::string> TakeCalls() { return std::exchange(calls_, {}); }

  Scene* scene_ = nullptr;
  Node* root_ = nullptr;
  FiniteStateMachine* fsm_ = nullptr;
  State* a_ = nullptr;
  State* b_ = nullptr;
  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TEST_F(StateMachine, StatesAndTransitionsFindTheirMachineUpTheParents) {
  auto* t = AddTransition(a_, b_, 0);
  EXPECT_EQ(a_->connectedFSM.get(), fsm_);
  EXPECT_EQ(t->connectedFSM.get(), fsm_);
  EXPECT_FALSE(fsm_->isInitialized());
}

TEST_F(StateMachine, InitializeEntersFirstStateAndPublishesNothing) {
  // Set before the first frame, so the machine starts by itself in that frame. Two frames give one
  // enter and two updates: the state is already updated in the frame that enters it.
  fsm_->initializeOnStart = true;
  engine_->RunFrames(2);
  EXPECT_EQ(TakeCalls(), (Calls{"A enter [A]", "A update", "A update"}));
  fsm_->Initialize();  // again: state 0 is entered again, nothing is exited
  EXPECT_EQ(TakeCalls(), (Calls{"A enter [A]"}));
}

TEST_F(StateMachine, ImmediateTransitionExitsPublishesThenEnters) {
  AddTransition(a_, b_, 0);
  fsm_->Initialize();
  TakeCalls();
  a_->MakeTransition(0);
  // The bracketed parts fix when the machine changes: A is still current during its exit, B is
  // current by the time its name is published, and the moving flag is cleared before B's enter
  // handler runs.
  EXPECT_EQ(TakeCalls(), (Calls{"A exit [A, moving]", "published B [B, moving]", "B enter [B]"}));
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"B update"}));
  EXPECT_TRUE(b_->IsCurrentState());
  EXPECT_FALSE(a_->IsCurrentState());
}

TEST_F(StateMachine, DelayedTransitionEntersFirstAndStopsUpdatesUntilArrival) {
  AddTransition(a_, b_, 0.5f);
  fsm_->Initialize();
  TakeCalls();
  a_->MakeTransition(0);
  // The target's enter runs inside the request, while A is still current and the flag is already
  // set.
  EXPECT_EQ(TakeCalls(), (Calls{"B enter [A, moving]"}));
  engine_->RunFrames(29);  // 0.5 s is 30 frames; no state is updated meanwhile
  EXPECT_EQ(TakeCalls(), Calls{});
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"A exit [A, moving]", "published B [B, moving]"}));
  // The arrival frame held only the exit and the publication, so B's first update belongs to the
  // frame after it.
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"B update"}));
}

TEST_F(StateMachine, SecondRequestDuringDelayRestartsTheWaitAndArrivesOnce) {
  AddTransition(a_, b_, 0.5f);
  fsm_->Initialize();
  TakeCalls();
  a_->MakeTransition(0);
  engine_->RunFrames(20);
  a_->MakeTransition(0);  // still from A: A is current until the arrival
  EXPECT_EQ(TakeCalls(), (Calls{"B enter [A, moving]", "B enter [A, moving]"}));
  // The second request came at frame 20, so arrival moves from frame 30 to frame 50. This call
  // stops at frame 49, and the next one reaches the arrival.
  engine_->RunFrames(29);  // the first wait would have ended 10 frames ago
  EXPECT_EQ(TakeCalls(), Calls{});
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"A exit [A, moving]", "published B [B, moving]"}));
  engine_->RunFrames(60);
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "published B [B, moving]"), 0);
}

TEST_F(StateMachine, RequestFromAStateThatIsNotCurrentIsIgnored) {
  AddTransition(a_, b_, 0);
  AddTransition(b_, a_, 0);
  fsm_->Initialize();
  TakeCalls();
  // Index 0 is valid for B, so the refusal can only come from B not being current. It is silent,
  // unlike a bad index, which logs an error.
  b_->MakeTransition(0);
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(fsm_->currentState(), a_);
  EXPECT_FALSE(fsm_->inTransition());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(StateMachine, InvalidTransitionIndexLogsAnErrorAndDoesNothing) {
  AddTransition(a_, b_, 0);
  AddTransition(a_, b_, 0);
  fsm_->Initialize();
  TakeCalls();
  // With two transitions the valid indexes are 0 and 1, so 2 is the first one past the end. The
  // log is cleared on each pass so that the single line found belongs to the index being tried.
  for (int idx : {2, -1, 7, -100}) {
    log_.Clear();
    a_->MakeTransition(idx);
    ASSERT_EQ(log_.lines.size(), 1u) << idx;
    EXPECT_EQ(log_.lines[0].level, LogLevel::Error) << idx;
    EXPECT_EQ(log_.lines[0].text, "Invalid Transition Index!") << idx;
    EXPECT_EQ(TakeCalls(), Calls{}) << idx;
    EXPECT_EQ(fsm_->currentState(), a_) << idx;
    EXPECT_FALSE(fsm_->inTransition()) << idx;
  }
}

TEST_F(StateMachine, EmptyStateListIsAnOutOfRangeErrorAndLeavesMachineUninitialized) {
  fsm_->stateList.clear();
  EXPECT_THROW(fsm_->Initialize(), std::out_of_range);
  EXPECT_FALSE(fsm_->isInitialized());
}

TEST_F(StateMachine, BehaviourEnabledInsideCurrentStateSeesEnterAtOnce) {
  AddTransition(a_, b_, 0);
  AddTransition(b_, a_, 0);
  fsm_->Initialize();
  Node* holder = root_->CreateChild("Behaviours");
  // The node is off while the component is added and its links are filled in, because the
  // behaviour binds to its state when it becomes enabled.
  holder->SetActive(false);
  auto* onA = holder->AddComponent<RecordingBehaviour>();
  onA->calls = &calls_;
  onA->connectedFSM = fsm_;
  onA->connectedState = a_;
  TakeCalls();

  holder->SetActive(true);  // A is current: the behaviour hears an enter right away
  EXPECT_EQ(TakeCalls(), (Calls{"behaviour enter"}));
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"A update", "behaviour update"}));  // handlers in the order they were added
  a_->MakeTransition(0);
  EXPECT_EQ(TakeCalls(), (Calls{"A exit [A, moving]", "behaviour exit", "published B [B, moving]", "B enter [B]"}));

  onA->SetEnabled(false);  // unbinding raises no exit
  b_->MakeTransition(0);
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"B exit [B, moving]", "published A [A, moving]", "A enter [A]", "A update"}));
}

TEST_F(StateMachine, BehaviourEnabledOutsideItsStateWaitsForTheEnter) {
  AddTransition(a_, b_, 0);
  fsm_->Initialize();
  Node* holder = root_->CreateChild("Behaviour");
  holder->SetActive(false);
  auto* onB = holder->AddComponent<RecordingBehaviour>();
  onB->calls = &calls_;
  onB->connectedFSM = fsm_;
  onB->connectedState = b_;
  holder->SetActive(true);
  engine_->RunFrames(1);
  TakeCalls();
  a_->MakeTransition(0);
  // The behaviour's enter comes after B's own line because its handler was added to B later.
  EXPECT_EQ(TakeCalls(), (Calls{"A exit [A, moving]", "published B [B, moving]", "B enter [B]", "behaviour enter"}));
}

TEST_F(StateMachine, UnconnectedBehaviourLogsItsTextFormAndHearsNothing) {
  Node* n = root_->CreateChild("Loose");
  n->SetActive(false);
  auto* behaviour = n->AddComponent<RecordingBehaviour>();
  behaviour->calls = &calls_;
  behaviour->connectedState = a_;  // machine link missing
  n->SetActive(true);
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0].text, behaviour->ToString() + ":: Statebehaviour is not connected to any State");
  fsm_->Initialize();
  engine_->RunFrames(1);
  EXPECT_EQ(TakeCalls(), (Calls{"A enter [A]", "A update"}));
  n->SetActive(false);  // the same check on disabling
  EXPECT_EQ(log_.Count(behaviour->ToString() + ":: Statebehaviour is not connected to any State"), 2);
}

TEST_F(StateMachine, DelayedArrivalAfterTheMachineIsGoneDoesNothing) {
  // The transition lives outside the machine's tree, so it outlives the machine.
  auto* t = scene_->CreateRoot("Elsewhere")->AddComponent<SimpleTransition>();
  // The target is a state inside the tree destroyed below, so an arrival that still used it would
  // touch a dead object. The 0.1 s delay is about 6 frames, and 20 are run to get well past it.
  t->targetState = b_;
  t->delay = 0.1f;
  a_->transitions.push_back(t);
  fsm_->Initialize();
  a_->MakeTransition(0);
  engine_->scenes().Destroy(root_);
  engine_->RunFrames(20);
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
