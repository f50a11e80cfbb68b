#include "game/review/ReviewScheduler.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"

YORLA_TYPE(ReviewScheduler, CoreMessageHandler);

namespace {
constexpr const char* kReachedBronze = "reachedBronze";
constexpr const char* kFirstPlaceCounter = "firstPlaceCounter";
}  // namespace

ReviewScheduler::ReviewScheduler() {
  messageCanHandle = {CoreMessage::REACH_BRONZE, CoreMessage::REACH_RANK, CoreMessage::FIRST_PLACE,
                      CoreMessage::HOME_LOADED};
}

void ReviewScheduler::Start() {
  if (!loaded_) Load();
}

void ReviewScheduler::Load() {
  loaded_ = true;
  scheduleReviewRequest = false;
  auto& prefs = engine::Platform::Prefs();
  reachedBronze = prefs.GetInt(kReachedBronze, 0) == 1;
  firstPlaceCounter = prefs.GetInt(kFirstPlaceCounter, 0);
  if (firstPlaceCounter < 0 || firstPlaceCounter >= kFirstPlacesPerRequest) {
    engine::Log::Info("Review :: stored firstPlaceCounter " + std::to_string(firstPlaceCounter) +
                      " is out of range; counting from 0");
    firstPlaceCounter = 0;
  }
}

void ReviewScheduler::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) {
  // A message can come before this component's first start (both in one frame).
  if (!loaded_) Load();
  auto& prefs = engine::Platform::Prefs();
  switch (message) {
    case CoreMessage::REACH_BRONZE:
      if (reachedBronze) return;
      reachedBronze = true;
      prefs.SetInt(kReachedBronze, 1);
      scheduleReviewRequest = true;
      return;
    case CoreMessage::REACH_RANK: scheduleReviewRequest = true; return;
    case CoreMessage::FIRST_PLACE:
      if (++firstPlaceCounter >= kFirstPlacesPerRequest) {
        scheduleReviewRequest = true;
        firstPlaceCounter = 0;
      }
      prefs.SetInt(kFirstPlaceCounter, firstPlaceCounter);
      return;
    case CoreMessage::HOME_LOADED:
      if (scheduleReviewRequest && CanRequest()) {
        scheduleReviewRequest = false;
        Request();
      }
      return;
    default: return;
  }
}
