/*
 * Turns a tap into acquire messages that carry the button's position. Start hooks the click and
 * OnDestroy unhooks it from the same remembered button.
 */
#include "game/effects/ItemAcquiringButton.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Button.h"
#include "game/core/AcquireItemMessageArg.h"
#include "game/core/CoreMessageSender.h"

YORLA_TYPE(ItemAcquiringButton, engine::Component, heart, pearl).Method("Acquire", &ItemAcquiringButton::Acquire);

void ItemAcquiringButton::Start() {
  if (!GetComponent<CoreMessageSender>()) node().AddComponent<CoreMessageSender>();
  button_.Reset(GetComponent<engine::Button>());
  if (engine::Button* b = button_.get()) b->onClick.AddListener(this, [this] { Acquire(); });
}

void ItemAcquiringButton::OnDestroy() {
  if (engine::Button* b = button_.get()) b->onClick.RemoveListener(this);
}

void ItemAcquiringButton::Acquire() {
  auto* sender = GetComponent<CoreMessageSender>();
  // Repeated from Start because Acquire is also callable from scene events, possibly before Start
  // has run.
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  // The position is taken at the tap, so a button that has moved sends its current place.
  auto arg = std::make_shared<AcquireItemMessageArg>()->SetSource(node().position());
  if (heart) sender->SendCoreMessage(CoreMessage::ACQUIRE_HEART, arg);
  if (pearl) sender->SendCoreMessage(CoreMessage::ACQUIRE_PEARL, arg);
}
