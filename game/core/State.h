#pragma once
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Event.h"

class FiniteStateMachine;
class Transition;

/// One state of a FiniteStateMachine. The machine raises its events; behaviours and other components listen
/// (handlers run in the order they were added, and are removed by the owner they were added with).
class State : public engine::Component {
 public:
  /// The machine this state belongs to. When unset it is looked up on this object, then up the parents, each time
  /// the state is enabled.
  engine::Ref<FiniteStateMachine> connectedFSM;
  /// Published on the machine's state-changed stream and compared by other components ("Lobby"). Scene setting.
  std::string stateName;
  /// Outgoing transitions; code selects one by its index here. Scene setting.
  std::vector<engine::Ref<Transition>> transitions;

  engine::Event<> OnStateEnter;
  engine::Event<> OnStateUpdate;
  engine::Event<> OnStateExit;

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;

  /// Requests transitions[transitionIdx]; an index outside the array logs the error "Invalid Transition Index!" and
  /// does nothing else. Scene events call it as "MakeTransition".
  void MakeTransition(int transitionIdx);
  /// True when connectedFSM is set and this is its current state.
  bool IsCurrentState() const;
  /// Raise the matching event when it has handlers. Called by the machine.
  void StateEnter();
  void StateUpdate();
  void StateExit();
  /// Fills connectedFSM from this object or its parents when it is unset.
  void ConnectFSM();
};
