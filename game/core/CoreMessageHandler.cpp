/*
 * Keeps a receiver registered with the message hub while it is enabled, and turns each delivered
 * message whose kind is listed into a scene event followed by the virtual HandleMessage.
 */
#include "game/core/CoreMessageHandler.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessageBroadcaster.h"

YORLA_TYPE(CoreMessageHandler, engine::Component, messageCanHandle, OnHandleMessage);

void CoreMessageHandler::OnEnable() {
  CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance();
  if (!hub) {
    engine::Log::Warning(ToString() + ": no CoreMessageBroadcaster is loaded; this handler receives nothing");
    return;
  }
  hub_.Reset(hub);
  hub->OnMessageReceived.Add(this, [this](CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
    FilterAndHandleMessage(message, arg);
  });
}

void CoreMessageHandler::OnDisable() {
  // Add without an id registers under id 0, which is also Remove's default, so a subclass adding a
  // second handler for `this` needs another id.
  if (CoreMessageBroadcaster* hub = hub_.get()) hub->OnMessageReceived.Remove(this);
  hub_.Reset();
}

void CoreMessageHandler::FilterAndHandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) {
  // An empty messageCanHandle accepts nothing.
  if (std::find(messageCanHandle.begin(), messageCanHandle.end(), message) == messageCanHandle.end()) return;
  OnHandleMessage.Invoke();
  HandleMessage(message, arg);
}

void CoreMessageHandler::HandleMessage(CoreMessage, const std::shared_ptr<CoreMessageArgument>&) {}
