/*
 * Turns a state's enter into a delayed message: entering starts a routine, leaving stops it.
 */
#include "game/core/StateEnterMessage.h"

#include "engine/object/Reflect.h"
#include "game/core/CoreMessageSender.h"

YORLA_TYPE(StateEnterMessage, StateBehaviour, message, delay);

void StateEnterMessage::OnStateEnter() {
  // Entering again restarts the wait, so at most one message is pending.
  StopRoutine(pending_);
  pending_ = StartRoutine(SendLater());
}

void StateEnterMessage::OnStateExit() { StopRoutine(pending_); }

engine::Routine StateEnterMessage::SendLater() {
  co_await engine::WaitSeconds(delay);
  auto* sender = GetComponent<CoreMessageSender>();
  if (!sender) sender = node().AddComponent<CoreMessageSender>();
  sender->SendCoreMessage(message);
}
