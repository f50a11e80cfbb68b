/*
 * Turns a receiver's open and close signals into pushes and pops on the back-button stack. Start
 * resolves the receiver and creates its entry, and each signal then looks the manager up again
 * through CoreSystem, doing nothing if it is gone.
 */
#include "game/popups/BackbuttonProxy.h"

#include <stdexcept>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/popups/BackbuttonEvent.h"
#include "game/popups/BackbuttonManager.h"
#include "game/popups/IBackbuttonReceiver.h"

YORLA_TYPE(BackbuttonProxy, engine::Component);

namespace {
BackbuttonManager* Manager() {
  CoreSystem* core = CoreSystem::GetInstance();
  return core ? core->backbuttonManager.get() : nullptr;
}
}  // namespace

void BackbuttonProxy::Start() {
  backbuttonReceiver_ = node().GetComponent<IBackbuttonReceiver>();
  if (!backbuttonReceiver_) throw std::out_of_range(ToString() + ": no IBackbuttonReceiver on this node");
  if (!Manager()) throw std::out_of_range(ToString() + ": no BackbuttonManager reachable through CoreSystem");
  // Made before the subscriptions, because a receiver that is already open emits while subscribing
  // and its push needs the entry. Being non-null, the entry also never equals the null Peek of an
  // empty stack.
  backbuttonEvent_ = std::make_shared<BackbuttonEvent>(backbuttonReceiver_->backbuttonCallback());
  AddDisposable(backbuttonReceiver_->ObsPushBackbuttonEvent().Subscribe([this](const engine::rx::Unit&) {
    if (BackbuttonManager* m = Manager()) m->Push(backbuttonEvent_);
  }));
  AddDisposable(backbuttonReceiver_->ObsPopBackbuttonEvent().Subscribe([this](const engine::rx::Unit&) {
    BackbuttonManager* m = Manager();
    // Closed by the back button itself: its entry is already gone.
    if (m && m->Peek() == backbuttonEvent_.get()) m->Pop();
  }));
}
