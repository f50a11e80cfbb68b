#pragma once
#include <string>

#include "engine/object/Component.h"
#include "game/popups/EventPopupContent.h"

/// Tells the player when the server refuses what the device already showed as done: a race start it dates in its
/// future (the device's clock ahead), a race's result with no race for it, a free period's end it does not see yet.
/// Such a refusal comes from the request log long after the screen moved on; unless told, the player sees progress
/// that never sticks. Queues one announcement per refusal; every other refusal is only logged (by the proxy).
class ServerRefusalNotice : public engine::Component {
 public:
  /// The caption (an English dictionary key) for a refusal's error code, or empty when the player is not told.
  static std::string CaptionFor(const std::string& code);

  void Start() override;
};

/// Fills the announcement of a refusal: its caption as the message of the Popup on this node (the notice popup),
/// translated as that message line translates.
class ServerRefusedPopup : public EventPopupContent {
 public:
  void ReflectEvent(const EventPopup& record) override;
};
