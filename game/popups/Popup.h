#pragma once
#include <functional>
#include <string>

#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/tween/Tween.h"
#include "game/popups/IBackbuttonReceiver.h"

namespace engine {
class Text;
}

/// A modal window: its node opens with a scale-up and closes with a scale-down, and `showingState` says whether it
/// is showing. Hidden (inactive, scale 0) from its creation on, so its node must be active when the scene loads.
///
/// A Show while the closing animation still runs (the next announcement in the same popup) stops that animation,
/// so the node stays active and opens again from the scale it had reached.
class Popup : public engine::Component, public IBackbuttonReceiver {
 public:
  /// Seconds of the opening and closing animations.
  static constexpr float kTweenSeconds = 0.25f;

  /// True from Show until Close.
  engine::rx::ReactiveProperty<bool> showingState{false};
  /// The message line; may be unset. Scene setting.
  engine::Ref<engine::Text> popupMessage;

  /// Activates the node, scales it to 1 over 0.25 s (back ease-out), then reports showing.
  void Show();
  /// Reports not showing, then scales the node to 0 over 0.25 s (back ease-in) and deactivates it at the end.
  void Close();
  /// Sets the message line's text (translated, when the line carries a YorlaTranslator); without one, only writes
  /// "<node name> tried to set popup message, but couldn't without text". Returns this popup, for
  /// SetMessage(...)->Show().
  Popup* SetMessage(const std::string& message);
  /// Calls Initialize on every IPopupInitializer of this node, in the order the node lists them.
  void Initialize();

  std::function<void()> backbuttonCallback() override;
  engine::rx::Observable<engine::rx::Unit> ObsPushBackbuttonEvent() override;
  engine::rx::Observable<engine::rx::Unit> ObsPopBackbuttonEvent() override;

  void Reflect(engine::Reflector& r) override;
  /// Scale 0 and inactive: the popup starts hidden.
  void Awake() override;

 private:
  engine::tween::Tween tween_;
};
