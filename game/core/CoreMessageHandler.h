#pragma once
#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/SceneEvent.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageArgument.h"

class CoreMessageBroadcaster;

/// Base of receivers that react to a configured list of message kinds. Registered with the hub while enabled;
/// subclasses that override OnEnable or OnDisable call these first.
class CoreMessageHandler : public engine::Component {
 public:
  /// The kinds this handler reacts to, by name in scene data. Scene setting.
  std::vector<CoreMessage> messageCanHandle;
  /// Raised for every accepted message, before HandleMessage. Scene setting.
  engine::SceneEvent OnHandleMessage;

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Raises OnHandleMessage and then calls HandleMessage when `messageCanHandle` contains `message`.
  void FilterAndHandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg);
  /// An accepted message. Empty by default.
  virtual void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg);

 private:
  // The hub registered with, so disabling removes the handler from that same hub.
  engine::Ref<CoreMessageBroadcaster> hub_;
};
