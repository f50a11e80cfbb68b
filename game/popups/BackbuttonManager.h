#pragma once
#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "game/popups/BackbuttonEvent.h"

class FiniteStateMachine;

/// Owns the back-button stack and reads the back button (Escape on the desktop). Lives as long as the app, in the
/// scene that stays loaded (reached as CoreSystem::backbuttonManager).
///
/// The stack holds, bottom to top, the quit entry and one entry per open popup or side page, in the order they
/// opened; a press runs and removes the top entry. The quit entry quits only while the game machine is in "Lobby";
/// anywhere else it puts a fresh quit entry back, so the press does nothing.
class BackbuttonManager : public engine::Component {
 public:
  /// The game's top-level machine; only the name of its current state is read. Scene setting.
  engine::Ref<FiniteStateMachine> gameFSM;
  /// The shortest time between two handled presses, in seconds of real time (ads stop game time). Scene setting.
  float backbuttonCooltime = 1;

  /// Bottom first.
  const std::vector<std::shared_ptr<BackbuttonEvent>>& backbuttonEventStack() const { return backbuttonEventStack_; }
  void Push(std::shared_ptr<BackbuttonEvent> entry);
  /// Removes and returns the top entry; null when the stack is empty.
  std::shared_ptr<BackbuttonEvent> Pop();
  /// The top entry; null when the stack is empty.
  BackbuttonEvent* Peek() const;

  /// The quit entry's action: in "Lobby" writes "Quit Game" and quits; elsewhere pushes a fresh quit entry.
  void QuitBackbuttonCallback();

  void Reflect(engine::Reflector& r) override;
  /// Pushes the quit entry.
  void Start() override;
  /// While the back button is held: a press that passes the throttle runs the top entry; then, with the stack
  /// empty in "Lobby", the quit entry is armed again. A press made while game time stands (a full-screen ad holds
  /// the game) is left to the ad, to its release.
  void Update() override;

 private:
  bool InLobby() const;
  std::shared_ptr<BackbuttonEvent> MakeQuitEntry();

  std::vector<std::shared_ptr<BackbuttonEvent>> backbuttonEventStack_;
  double lastHandled_ = 0;
  bool handledOnce_ = false;
  bool pressUnderAd_ = false;
};
