/*
 * Keeps announcements in arrival order; the handler peeks at the head to show it and dequeues it
 * once its popup has closed or it cannot be shown.
 */
#include "game/popups/EventPopupQueue.h"

#include "engine/object/Reflect.h"
#include "game/popups/EventPopup.h"

YORLA_TYPE(EventPopupQueue, engine::Component);

void EventPopupQueue::Enqueue(std::shared_ptr<EventPopup> eventPopup) {
  // With nulls kept out, a null from Peek or Dequeue can only mean an empty queue.
  if (eventPopup) eventPopupQueue_.push_back(std::move(eventPopup));
}

std::shared_ptr<EventPopup> EventPopupQueue::Peek() const {
  return eventPopupQueue_.empty() ? nullptr : eventPopupQueue_.front();
}

std::shared_ptr<EventPopup> EventPopupQueue::Dequeue() {
  if (eventPopupQueue_.empty()) return nullptr;
  auto head = std::move(eventPopupQueue_.front());
  eventPopupQueue_.pop_front();
  return head;
}
