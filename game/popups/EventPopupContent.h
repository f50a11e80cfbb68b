#pragma once
#include "engine/object/Component.h"

class EventPopup;

/// The filling of an announcement popup that shows a record's contents (the level-up, tier-up and purchase popups
/// derive from it): the handler hands the record over, then shows the Popup on the same node.
class EventPopupContent : public engine::Component {
 public:
  /// Shows `record`, which is of the kind the handler uses this popup for. Called just before the popup opens.
  virtual void ReflectEvent(const EventPopup& record) = 0;
};
