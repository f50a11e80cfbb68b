#pragma once
#include <memory>

#include "game/review/ReviewScheduler.h"

class ReviewConfig;
class ReviewUseCases;
class ReviewUtility;

/// The game's own review request: a five-star popup queued as an announcement for the home screen, at most once per
/// cool-down, never again after the player went to the store.
class ReviewManager : public ReviewScheduler {
 public:
  ReviewUtility* reviewUtility = nullptr;
  ReviewConfig* reviewConfig = nullptr;

  ReviewManager();
  ~ReviewManager() override;
  ReviewUseCases* useCases() const { return useCases_.get(); }

  void Reflect(engine::Reflector& r) override;
  /// Reads the counters, creates the use cases and hands them to the popup through reviewUtility.
  void Start() override;
  void OnDestroy() override;

 protected:
  bool CanRequest() override;
  /// Records the request and queues a ReviewRequestEventPopup.
  void Request() override;

 private:
  std::unique_ptr<ReviewUseCases> useCases_;
};
