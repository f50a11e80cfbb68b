#pragma once
#include "game/core/CoreMessageHandler.h"

/// When to ask for a review, shared by both flows: the first BRONZE, every better rank and every tenth first place
/// schedule a request, which is made at the home screen when the flow allows one: at the next HOME_LOADED, or at once
/// when the moment comes while the home screen is up (a tier update answered after it loaded). The counters and the
/// schedule are stored ("reachedBronze", "firstPlaceCounter", "reviewRequestScheduled"), so a request the game
/// closed before showing is made after the next launch.
class ReviewScheduler : public CoreMessageHandler {
 public:
  /// First places that schedule a request.
  static constexpr int kFirstPlacesPerRequest = 10;

  bool reachedBronze = false;
  bool scheduleReviewRequest = false;
  int firstPlaceCounter = 0;

  ReviewScheduler();
  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;
  /// Reads the stored counters.
  void Start() override;

 protected:
  /// Whether the flow may ask now.
  virtual bool CanRequest() = 0;
  /// Asks.
  virtual void Request() = 0;

 private:
  void Load();
  void Schedule();
  void RequestIfAllowed();
  bool loaded_ = false;
  // Between HOME_LOADED and the start of a race or of the tutorial.
  bool atHome_ = false;
};
