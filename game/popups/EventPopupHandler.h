#pragma once
#include "engine/object/Component.h"

class EventPopup;
class EventPopupContent;
class EventPopupQueue;
class Popup;

/// Shows the announcements of the event-popup queue on the home screen, one at a time and in the order they were
/// queued: the first 0.5 s after the handler starts (or after a record arrives in an empty queue), each next one
/// the moment the one before is closed. A record stays at the head of the queue while its popup is open.
class EventPopupHandler : public engine::Component {
 public:
  /// Seconds between the queue filling and the first popup.
  static constexpr double kDelaySeconds = 0.5;

  /// The popups of the filled kinds: the record is handed to the content, then the Popup on its node opens.
  /// Scene settings.
  engine::Ref<EventPopupContent> levelupPopup;
  engine::Ref<EventPopupContent> tierupPopup;
  engine::Ref<EventPopupContent> itemPurchasedPopup;
  engine::Ref<EventPopupContent> serverRefusedPopup;
  /// The popups whose contents are fixed in the scene. Scene settings.
  engine::Ref<EventPopupContent> tutorialPoup;
  engine::Ref<Popup> legendPopup;
  engine::Ref<Popup> reviewRequestPopup;

  /// Shows the head of `epq` (nothing when it is empty) and, when that popup closes, removes the head and shows the
  /// next. A kind whose popup is not set is an error of the scene: logged at error level and dropped, and the next
  /// record comes up (the data check names such a scene).
  void HandleEPQ(EventPopupQueue& epq);

  void Reflect(engine::Reflector& r) override;
  /// Takes the queue from CoreSystem and watches whether it holds records, once per frame.
  void Start() override;

 private:
  /// The popup for `record`, filled when its kind has contents.
  Popup& PopupFor(const EventPopup& record);
};
