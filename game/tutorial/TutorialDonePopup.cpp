/*
 * Copies the pearl count from the event record into the amount text and shows the row only above
 * zero; a record of another type makes the reference cast throw std::bad_cast.
 */
#include "game/tutorial/TutorialDonePopup.h"

#include <string>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"
#include "game/popups/EventPopup.h"

YORLA_TYPE(TutorialDonePopup, EventPopupContent, reward, amount);

void TutorialDonePopup::ReflectEvent(const EventPopup& record) {
  const int pearls = dynamic_cast<const TutorialDoneEventPopup&>(record).pearls;
  if (engine::Text* t = amount.get()) t->text = "+" + std::to_string(pearls);
  if (engine::Node* n = reward.get()) n->SetActive(pearls > 0);
}
