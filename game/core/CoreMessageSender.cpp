/*
 * Passes core messages from code and scene events to the hub. The text form parses its name, the
 * form without an argument adds an empty one, and both end in the last overload, which alone looks
 * up the hub. A message sent while there is no hub is logged and lost, not queued.
 */
#include "game/core/CoreMessageSender.h"

#include "engine/log/Log.h"
#include "engine/object/Recycled.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessageBroadcaster.h"

// The cast picks the text overload; the bare name would be ambiguous among the three.
YORLA_TYPE(CoreMessageSender, engine::Component)
    .Method("SendCoreMessage",
            static_cast<void (CoreMessageSender::*)(const std::string&)>(&CoreMessageSender::SendCoreMessage));

void CoreMessageSender::SendCoreMessage(CoreMessage message) {
  SendCoreMessage(message, engine::MakeRecycled<CoreMessageArgument>());
}

void CoreMessageSender::SendCoreMessage(const std::string& messageString) {
  const auto message = TryParseCoreMessage(messageString);
  if (!message) {
    engine::Log::Error(ToString() + ": \"" + messageString + "\" is not a CoreMessage; nothing sent");
    return;
  }
  SendCoreMessage(*message);
}

void CoreMessageSender::SendCoreMessage(CoreMessage message, std::shared_ptr<CoreMessageArgument> arg) {
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; " + std::string(::ToString(message)) +
                         " dropped");
    return;
  }
  hub->BroadcastMessage(message, arg);
}
