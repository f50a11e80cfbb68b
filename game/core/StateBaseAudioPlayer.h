#pragma once
#include "engine/object/Component.h"
#include "engine/object/Object.h"

class AudioSetter;
class FiniteStateMachine;
class State;

/// A sound bound to one state of a machine: plays when the state is entered and, with `stopOnExit`, stops when it
/// is left. Listens only while enabled. Scene events call it as "PlayAudio" and "StopAudio".
class StateBaseAudioPlayer : public engine::Component {
 public:
  /// The machine of the state. Scene setting.
  engine::Ref<FiniteStateMachine> connectedFSM;
  /// The state whose enter and exit it follows. Scene setting.
  engine::Ref<State> connectedState;
  /// Plays the sound once over whatever plays; when false, as the source's own sound. Scene setting.
  bool playOneShot = true;
  /// Leaving the state stops this object's audio source. Scene setting.
  bool stopOnExit = false;
  /// The player of the sound; when unset, the one on this object.
  engine::Ref<AudioSetter> audioSetter;

  void Reflect(engine::Reflector& r) override;
  /// Adds PlayAudio to the state's enter and StopAudio to its exit.
  void OnEnable() override;
  /// Removes both.
  void OnDisable() override;
  /// Takes this object's AudioSetter when none is set.
  void Start() override;

  void PlayAudio();
  void StopAudio();

 private:
  /// The state it listens to while enabled (the state may be re-linked in between).
  engine::Ref<State> boundState_;
};
