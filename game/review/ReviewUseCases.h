#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/rx/Subject.h"

class ReviewConfig;

/// The rules of the game's own review request: whether one may be made now, making one, and what a rating leads to.
/// Reads and writes "alreadyReviewed" and "lastRequestTime" in the preference store.
class ReviewUseCases {
 public:
  using TimePoint = std::chrono::sys_seconds;
  static constexpr const char* dateFormat = "yyyy-MM-dd-HH:mm:ss";
  static constexpr const char* kDefaultLastRequest = "1994-11-28-00:00:00";

  /// Reads "alreadyReviewed".
  explicit ReviewUseCases(const ReviewConfig& config);

  int requestingCooltime = 0;
  bool alreadyReviewed = false;
  std::string storeAddress;

  /// False once reviewed; else whether the cool-down since the last request has passed.
  bool CanRequestReview() const;
  /// Records now as the last request and publishes on ObsRequestReview.
  void RequestReview();
  /// The stored last request (UTC). An unreadable value is logged, replaced by now and counted as now, so a corrupt
  /// preference delays the next request instead of asking at once.
  TimePoint GetLastRequestReview() const;
  void SetLastRequestReview() const;
  /// Three stars or more go to the store.
  void SubmitRating(int rating);
  /// Never asks again, and opens the store page.
  void GoToStore();

  engine::rx::Observable<engine::rx::Unit> ObsRequestReview() const { return SubjectRequestReview.AsObservable(); }

  /// "yyyy-MM-dd-HH:mm:ss" both ways; nothing for text that does not match exactly.
  static std::string Format(TimePoint t);
  static std::optional<TimePoint> Parse(std::string_view text);
  /// The wall clock (UTC), to the second.
  static TimePoint Now();

 private:
  engine::rx::Subject<engine::rx::Unit> SubjectRequestReview;
};
