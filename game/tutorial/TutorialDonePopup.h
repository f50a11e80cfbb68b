#pragma once
#include "engine/object/Component.h"
#include "game/popups/EventPopupContent.h"

namespace engine {
class Text;
}

/// The contents of the "Tutorial complete!" popup: the pearls the tutorial's reward brought, beside a pearl, as
/// "+30"; the row is hidden when the amount is not known (no account model) or nothing came.
class TutorialDonePopup : public EventPopupContent {
 public:
  void ReflectEvent(const EventPopup& record) override;
  void Reflect(engine::Reflector& r) override;

  /// The row of the pearl and its amount, and the amount's text. Scene settings.
  engine::Ref<engine::Node> reward;
  engine::Ref<engine::Text> amount;
};
