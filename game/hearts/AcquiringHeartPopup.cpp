/*
 * Waits on the message hub for a successful heart purchase, answers with an ACQUIRE_HEART message
 * carrying the start position, and starts a routine that closes the popup. Start subscribes with
 * `this` as the key and OnDestroy removes that key, since the callback uses the raw pointer.
 */
#include "game/hearts/AcquiringHeartPopup.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/time/Routine.h"
#include "game/core/AcquireItemMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/popups/Popup.h"

YORLA_TYPE(AcquiringHeartPopup, engine::Component, source, popupAttachedTo);

namespace {
// Holds its own Ref, so the popup may be destroyed during the wait; the test after it then skips
// the close.
engine::Routine CloseLater(engine::Ref<Popup> popup) {
  co_await engine::WaitSeconds(0.5);
  if (popup) popup->Close();
}
}  // namespace

void AcquiringHeartPopup::Start() {
  coreMessageSender = GetComponent<CoreMessageSender>();
  if (!coreMessageSender) coreMessageSender = node().AddComponent<CoreMessageSender>();
  hub_ = CoreMessageBroadcaster::GetInstance();
  if (hub_)
    hub_->OnMessageReceived.Add(
        this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>& a) { HandleMessage(m, a); });
}

void AcquiringHeartPopup::OnDestroy() {
  if (hub_) hub_->OnMessageReceived.Remove(this);
}

void AcquiringHeartPopup::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) {
  if (message != CoreMessage::SUCCESS_PURCHASE_HEART) return;
  // The purchase message is not addressed to one popup; without this test a hidden one would send
  // a heart too.
  if (!popupAttachedTo || !popupAttachedTo->showingState.Value()) return;
  const engine::Vec3 from = source ? source->position() : node().position();
  if (coreMessageSender)
    coreMessageSender->SendCoreMessage(CoreMessage::ACQUIRE_HEART,
                                       std::make_shared<AcquireItemMessageArg>()->SetSource(from));
  StartRoutine(CloseLater(popupAttachedTo));
}
