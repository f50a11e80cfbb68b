#pragma once
#include <memory>
#include <string>

#include "engine/object/Component.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageArgument.h"

/// Sends messages through the hub (CoreMessageBroadcaster::GetInstance()). Stateless; components that send look it
/// up on their own object, buttons call the name overload from scene events ("SendCoreMessage").
class CoreMessageSender : public engine::Component {
 public:
  /// Sends `message` with a fresh empty argument.
  void SendCoreMessage(CoreMessage message);
  /// Sends the value named exactly `messageString` with a fresh empty argument. A name that is no CoreMessage value
  /// is an error of the scene: logged, nothing sent.
  void SendCoreMessage(const std::string& messageString);
  /// Sends `message` with `arg` (null is sent as an empty argument).
  void SendCoreMessage(CoreMessage message, std::shared_ptr<CoreMessageArgument> arg);
};
