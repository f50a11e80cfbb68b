#pragma once
#include <memory>

#include "engine/object/Component.h"

class BackbuttonEvent;
class IBackbuttonReceiver;

/// Ties the IBackbuttonReceiver on its own node (a popup, the home pages) to the back-button stack: its entry is
/// pushed each time the receiver opens and taken off when the receiver closes by other means than the back button.
class BackbuttonProxy : public engine::Component {
 public:
  /// The receiver on this node; found when the proxy starts.
  IBackbuttonReceiver* backbuttonReceiver() const { return backbuttonReceiver_; }
  /// The one entry made for the receiver (the same object every time it is pushed).
  const std::shared_ptr<BackbuttonEvent>& backbuttonEvent() const { return backbuttonEvent_; }

  /// Finds the receiver and subscribes to its open and close streams. A node without a receiver, or a core scene
  /// without a back-button manager, is an error of the scene (std::out_of_range).
  void Start() override;

 private:
  IBackbuttonReceiver* backbuttonReceiver_ = nullptr;
  std::shared_ptr<BackbuttonEvent> backbuttonEvent_;
};
