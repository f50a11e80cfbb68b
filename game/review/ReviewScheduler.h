#pragma once
#include "game/core/CoreMessageHandler.h"

/// When to ask for a review, shared by both flows: the first BRONZE, every better rank and every tenth first place
/// schedule a request, and the next HOME_LOADED makes it when the flow allows one now. Only the counters are stored
/// ("reachedBronze", "firstPlaceCounter"); a schedule not yet shown is dropped with the app.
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
  bool loaded_ = false;
};
