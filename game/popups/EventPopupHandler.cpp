/*
 * Shows queued announcements in their popups, one after another. Start watches for the queue
 * becoming non-empty and, after the delay, calls HandleEPQ, which picks the popup by the record's
 * type, subscribes to its close and opens it. The close removes the head and calls HandleEPQ again
 * until the queue is empty. Because the shown record stays queued, records arriving meanwhile do
 * not set off the watcher a second time.
 */
#include "game/popups/EventPopupHandler.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupContent.h"
#include "game/popups/EventPopupQueue.h"
#include "game/popups/Popup.h"

YORLA_TYPE(EventPopupHandler, engine::Component, levelupPopup, tierupPopup, itemPurchasedPopup, tutorialPoup,
           legendPopup, reviewRequestPopup, serverRefusedPopup);

// The initializer runs for its effect: it declares which kinds a handler can show, counting a kind
// only when its popup is set. A new kind needs a line here as well as a branch in PopupFor.
[[maybe_unused]] const bool kWiring = Wiring::Declare<EventPopupHandler>([](const EventPopupHandler& h, Wiring& w) {
  w.ShowsQueue();
  if (h.levelupPopup) w.Shows(LevelUpEventPopup::kind);
  if (h.tierupPopup) w.Shows(TierUpEventPopup::kind);
  if (h.itemPurchasedPopup) w.Shows(ItemPurchasedEventPopup::kind);
  if (h.legendPopup) w.Shows(LegendEventPopup::kind);
  if (h.tutorialPoup) w.Shows(TutorialDoneEventPopup::kind);
  if (h.reviewRequestPopup) w.Shows(ReviewRequestEventPopup::kind);
  if (h.serverRefusedPopup) w.Shows(ServerRefusedEventPopup::kind);
});

namespace {
Popup& Required(Popup* p, const char* field, const EventPopupHandler& h) {
  if (!p) throw std::out_of_range(h.ToString() + ": " + field + " is not set");
  return *p;
}

// Looks for the Popup before handing over the record, so a wrongly built node throws with its
// content untouched. The caller opens the popup only after this returns, when the contents are
// already in place.
Popup& Filled(EventPopupContent* content, const EventPopup& record, const char* field, const EventPopupHandler& h) {
  if (!content) throw std::out_of_range(h.ToString() + ": " + field + " is not set");
  Popup* p = content->node().GetComponent<Popup>();
  if (!p) throw std::out_of_range(h.ToString() + ": " + field + " has no Popup on its node");
  content->ReflectEvent(record);
  return *p;
}
}  // namespace

// The record kinds derive directly from EventPopup, so at most one cast matches and the order of
// the tests does not matter. Failures are thrown as std::out_of_range, the one type HandleEPQ
// catches in order to drop the record.
Popup& EventPopupHandler::PopupFor(const EventPopup& r) {
  if (dynamic_cast<const LevelUpEventPopup*>(&r)) return Filled(levelupPopup.get(), r, "levelupPopup", *this);
  if (dynamic_cast<const TierUpEventPopup*>(&r)) return Filled(tierupPopup.get(), r, "tierupPopup", *this);
  if (dynamic_cast<const ItemPurchasedEventPopup*>(&r))
    return Filled(itemPurchasedPopup.get(), r, "itemPurchasedPopup", *this);
  if (dynamic_cast<const LegendEventPopup*>(&r)) return Required(legendPopup.get(), "legendPopup", *this);
  if (dynamic_cast<const TutorialDoneEventPopup*>(&r)) return Filled(tutorialPoup.get(), r, "tutorialPoup", *this);
  if (dynamic_cast<const ReviewRequestEventPopup*>(&r))
    return Required(reviewRequestPopup.get(), "reviewRequestPopup", *this);
  if (dynamic_cast<const ServerRefusedEventPopup*>(&r))
    return Filled(serverRefusedPopup.get(), r, "serverRefusedPopup", *this);
  throw std::out_of_range(ToString() + ": an announcement of an unknown kind");
}

void EventPopupHandler::HandleEPQ(EventPopupQueue& epq) {
  std::shared_ptr<EventPopup> head = epq.Peek();
  if (!head) return;
  Popup* shown = nullptr;
  try {
    shown = &PopupFor(*head);
  } catch (const std::out_of_range& e) {
    // An error of the scene: kept at the head, this record would hold back every announcement after it.
    engine::Log::Error(std::string(e.what()) + "; the announcement is dropped");
    // Each drop shortens the queue, so the recursion ends at a record that can be shown or at an
    // empty queue. With an unset tier-up popup and the queue tier-up, legend, one drop brings up
    // the legend popup.
    epq.Dequeue();
    HandleEPQ(epq);
    return;
  }
  Popup& popup = *shown;
  engine::Ref<EventPopupQueue> queue(&epq);
  // The current "not showing" comes first on subscription; the next one is the close.
  AddDisposable(popup.showingState.AsObservable()
                    .Where([](const bool& showing) { return !showing; })
                    .Skip(1)
                    .First()
                    .Subscribe([this, queue](const bool&) {
                      if (EventPopupQueue* q = queue.get()) {
                        // The head must go before the next call, or the same record would be shown
                        // again.
                        q->Dequeue();
                        HandleEPQ(*q);
                      }
                    }));
  // Opened only after subscribing. For a hidden popup the subscription sees false, true, false:
  // Skip drops the first, Where the second, and the third is the close. Subscribed after Show, the
  // first false would be the close itself and Skip would swallow it.
  popup.Show();
}

void EventPopupHandler::Start() {
  CoreSystem* core = CoreSystem::GetInstance();
  EventPopupQueue* epq = core ? core->eventPopupQueue.get() : nullptr;
  if (!epq) throw std::out_of_range(ToString() + ": no EventPopupQueue reachable through CoreSystem");
  engine::Ref<EventPopupQueue> queue(epq);
  // A destroyed queue reads as empty. Changes to empty pass through the delay too and are filtered
  // out after it.
  AddDisposable(engine::rx::EveryValueChanged([queue] {
                  EventPopupQueue* q = queue.get();
                  return q && q->isNotEmpty();
                })
                    .Delay(kDelaySeconds)
                    .Where([](const bool& notEmpty) { return notEmpty; })
                    .Subscribe([this, queue](const bool&) {
                      // The queue may have gone during the delay, so it is checked again; if it
                      // was merely emptied, HandleEPQ returns without showing anything.
                      if (EventPopupQueue* q = queue.get()) HandleEPQ(*q);
                    }));
}
