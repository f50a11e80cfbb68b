#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/core/CoreMessage.h"
#include "game/core/CoreMessageArgument.h"

class CoreMessageBroadcaster;
class CoreMessageSender;
class Popup;

/// On a popup where hearts can be bought: when a heart purchase succeeds while that popup shows, a heart flies from
/// `source` to the heart counter and the popup closes half a second later.
class AcquiringHeartPopup : public engine::Component {
 public:
  /// Where the heart effect starts. Scene setting.
  engine::Ref<engine::Node> source;
  /// The popup this component belongs to. Scene setting.
  engine::Ref<Popup> popupAttachedTo;
  /// The sender on this node; added when the node has none.
  engine::Ref<CoreMessageSender> coreMessageSender;

  void Reflect(engine::Reflector& r) override;
  /// Listens to the hub and takes (or adds) the sender.
  void Start() override;
  void OnDestroy() override;

  /// Reacts to SUCCESS_PURCHASE_HEART while the attached popup shows; every other message is ignored.
  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg);

 private:
  engine::Ref<CoreMessageBroadcaster> hub_;
};
