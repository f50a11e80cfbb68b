#pragma once
#include <string>

#include "engine/object/Component.h"

/// The texts of a store rating prompt. "$PRODUCT_NAME" in any of them is replaced by the app's name.
struct RatingPromptTexts {
  std::string title, message, lowRatingMessage, highRatingMessage;
  std::string postponeButton, refuseButton, rateButton, cancelButton, feedbackButton;
};

/// The platform's store rating prompt: its own rules say when it may be shown.
class StoreReviewPrompt : public engine::Component {
 public:
  virtual bool CanRequestRating() = 0;
  /// Shows the prompt with `texts`, or with its own default texts when null.
  virtual void RequestRating(const RatingPromptTexts* texts) = 0;
};
