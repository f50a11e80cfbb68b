/*
 * Turns game messages into review requests that outlive the run. HandleMessage updates the
 * counters and calls Schedule, which raises a flag in memory and in the preferences;
 * RequestIfAllowed lowers both and calls the flow's Request once its CanRequest agrees. Whichever
 * comes first, Start or a message, loads the stored state.
 */
#include "game/review/ReviewScheduler.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"

YORLA_TYPE(ReviewScheduler, CoreMessageHandler);

namespace {
// These keys name data already stored on players' devices; renaming one resets its value to the
// default.
constexpr const char* kReachedBronze = "reachedBronze";
constexpr const char* kFirstPlaceCounter = "firstPlaceCounter";
constexpr const char* kScheduled = "reviewRequestScheduled";
}  // namespace

ReviewScheduler::ReviewScheduler() {
  messageCanHandle = {CoreMessage::REACH_BRONZE, CoreMessage::REACH_RANK,         CoreMessage::FIRST_PLACE,
                      CoreMessage::HOME_LOADED,  CoreMessage::START_GAME_LOADING, CoreMessage::START_TUTORIAL};
}

void ReviewScheduler::Start() {
  if (!loaded_) Load();
}

void ReviewScheduler::Load() {
  loaded_ = true;
  auto& prefs = engine::Platform::Prefs();
  scheduleReviewRequest = prefs.GetInt(kScheduled, 0) == 1;
  reachedBronze = prefs.GetInt(kReachedBronze, 0) == 1;
  firstPlaceCounter = prefs.GetInt(kFirstPlaceCounter, 0);
  // The count returns to 0 on reaching 10, so valid stored values run from 0 to 9.
  if (firstPlaceCounter < 0 || firstPlaceCounter >= kFirstPlacesPerRequest) {
    engine::Log::Info("Review :: stored firstPlaceCounter " + std::to_string(firstPlaceCounter) +
                      " is out of range; counting from 0");
    firstPlaceCounter = 0;
  }
}

void ReviewScheduler::Schedule() {
  // One flag, not a count: several moments before the next home screen lead to one request.
  scheduleReviewRequest = true;
  engine::Platform::Prefs().SetInt(kScheduled, 1);
  // A moment that comes while the home screen is up (the tier update answers after it loaded) is asked there.
  if (atHome_) RequestIfAllowed();
}

void ReviewScheduler::RequestIfAllowed() {
  // A refusal leaves the flag and its stored copy set, so the next HOME_LOADED asks again.
  if (!scheduleReviewRequest || !CanRequest()) return;
  // Lowered before Request runs, so one schedule cannot be used twice.
  scheduleReviewRequest = false;
  engine::Platform::Prefs().SetInt(kScheduled, 0);
  Request();
}

void ReviewScheduler::HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>&) {
  // A message can come before this component's first start (both in one frame).
  if (!loaded_) Load();
  auto& prefs = engine::Platform::Prefs();
  switch (message) {
    case CoreMessage::REACH_BRONZE:
      // The flag is stored, so reaching BRONZE again in a later run schedules nothing.
      if (reachedBronze) return;
      reachedBronze = true;
      prefs.SetInt(kReachedBronze, 1);
      Schedule();
      return;
    case CoreMessage::REACH_RANK: Schedule(); return;
    case CoreMessage::FIRST_PLACE:
      // From 9 the count reaches 10, goes back to 0 and schedules a request; from 3 it becomes 4.
      // The new count is stored either way.
      if (++firstPlaceCounter >= kFirstPlacesPerRequest) {
        firstPlaceCounter = 0;
        Schedule();
      }
      prefs.SetInt(kFirstPlaceCounter, firstPlaceCounter);
      return;
    case CoreMessage::HOME_LOADED:
      // Set before asking and kept after a refusal, so that a later Schedule can ask at once.
      atHome_ = true;
      RequestIfAllowed();
      return;
    case CoreMessage::START_GAME_LOADING:
    case CoreMessage::START_TUTORIAL: atHome_ = false; return;
    default: return;
  }
}
