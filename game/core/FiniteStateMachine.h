#pragma once
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/Subject.h"

class State;
class Transition;

/// A scene state machine: an ordered list of states, one of them current. Code moves it only by taking a
/// transition of the current state (State::MakeTransition); which states and transitions exist is scene data.
///
/// Notification order of one transition (other components rely on it):
/// - immediate: old state's exit, currentState becomes the target, its name is published, inTransition clears,
///   then the target's enter;
/// - delayed: the target's enter at once (old state still current, inTransition set, no updates), then after the
///   delay the old state's exit, currentState becomes the target, its name is published, updates resume.
class FiniteStateMachine : public engine::Component {
 public:
  /// Enter the first state when the machine starts. Scene setting.
  bool initializeOnStart = false;
  /// The machine's states; element 0 is the initial state. Scene setting.
  std::vector<engine::Ref<State>> stateList;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: Initialize() when initializeOnStart is set.
  void Start() override;
  /// Per-frame hook: raises the current state's OnStateUpdate unless a transition is pending.
  void Update() override;

  /// Makes element 0 of stateList current and raises its OnStateEnter. Publishes nothing and exits nothing; calling
  /// it again re-enters state 0. An empty list is an error of the scene (std::out_of_range).
  void Initialize();
  /// Requests `transition` out of `current`. Ignored when `current` is not the current state; accepted even while an
  /// earlier transition is pending. Normally reached through State::MakeTransition.
  void MakeTransition(State* current, Transition* transition);
  /// Arrival callback handed to transitions: exits the current state, makes `arrivedState` current, publishes its
  /// name and clears inTransition.
  void TransitionDone(State* arrivedState);

  /// The current state; null until initialized (or once the state was destroyed).
  State* currentState() const { return currentState_.get(); }
  /// True from a transition request until its arrival.
  bool inTransition() const { return inTransition_; }
  bool isInitialized() const { return currentState() != nullptr; }
  /// Names of the states that transitions arrive at, in order.
  engine::rx::Observable<std::string> OnStateChanged() const { return SubjectStateChanged.AsObservable(); }

 private:
  engine::Ref<State> currentState_;
  bool inTransition_ = false;
  engine::rx::Subject<std::string> SubjectStateChanged;
};
