/*
 * Sends the message that starts the race loading, once, kDelay seconds after Start.
 */
#include "app/DirectRace.h"

#include "engine/object/Node.h"
#include "engine/rx/FrameStreams.h"
#include "game/core/CoreMessageSender.h"

void DirectRace::Start() {
  // The timer may fire after this component is gone; the Ref then yields null.
  engine::Ref<DirectRace> self(this);
  AddDisposable(engine::rx::Timer(kDelay).Subscribe([self](const engine::rx::Unit&) {
    DirectRace* race = self.get();
    if (!race) return;
    auto* sender = race->GetComponent<CoreMessageSender>();
    if (!sender) sender = race->node().AddComponent<CoreMessageSender>();
    sender->SendCoreMessage(CoreMessage::START_GAME_LOADING);
  }));
}
