/*
 * Owns the use cases of the game's own review flow and lends them to the popup through
 * reviewUtility. Start publishes the pointer and OnDestroy withdraws it.
 */
#include "game/review/ReviewManager.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/review/ReviewConfig.h"
#include "game/review/ReviewUseCases.h"

YORLA_TYPE(ReviewManager, ReviewScheduler, reviewUtility, reviewConfig);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<ReviewManager>([](const ReviewManager&, Wiring& w) { w.Queues(ReviewRequestEventPopup::kind); });

// Defined here because unique_ptr needs the full ReviewUseCases type to delete it, and the header
// only declares it.
ReviewManager::ReviewManager() = default;
ReviewManager::~ReviewManager() = default;

void ReviewManager::Start() {
  ReviewScheduler::Start();
  if (!reviewConfig) throw std::out_of_range(ToString() + ": no reviewConfig");
  useCases_ = std::make_unique<ReviewUseCases>(*reviewConfig);
  if (reviewUtility) reviewUtility->useCases = useCases_.get();
}

void ReviewManager::OnDestroy() {
  // Clears the pointer only if it is still this manager's, so one set by another manager stays.
  if (reviewUtility && reviewUtility->useCases == useCases_.get()) reviewUtility->useCases = nullptr;
}

// False before Start has run, which keeps an early request scheduled.
bool ReviewManager::CanRequest() { return useCases_ && useCases_->CanRequestReview(); }

void ReviewManager::Request() {
  // Needs no null check: the scheduler calls Request only after CanRequest has found useCases_
  // set.
  useCases_->RequestReview();
  CoreSystem* core = CoreSystem::GetInstance();
  EventPopupQueue* queue = core ? core->eventPopupQueue.get() : nullptr;
  if (!queue) {
    engine::Log::Warning(ToString() + " :: no event-popup queue; the review request is not shown");
    return;
  }
  queue->Enqueue(std::make_shared<ReviewRequestEventPopup>());
}
