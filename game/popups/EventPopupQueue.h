#pragma once
#include <deque>
#include <memory>

#include "engine/object/Component.h"

class EventPopup;

/// Announcements for the home screen, first in first out. In the scene that stays loaded (reached as
/// CoreSystem::eventPopupQueue), so records queued during a race wait for the return home.
class EventPopupQueue : public engine::Component {
 public:
  /// Appends `eventPopup`; a null record is ignored.
  void Enqueue(std::shared_ptr<EventPopup> eventPopup);
  /// The head, left in place; null when the queue is empty.
  std::shared_ptr<EventPopup> Peek() const;
  /// Removes and returns the head; null when the queue is empty.
  std::shared_ptr<EventPopup> Dequeue();
  bool isNotEmpty() const { return !eventPopupQueue_.empty(); }
  std::size_t count() const { return eventPopupQueue_.size(); }

 private:
  std::deque<std::shared_ptr<EventPopup>> eventPopupQueue_;
};
