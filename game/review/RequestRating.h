#pragma once
#include "game/review/ReviewScheduler.h"
#include "game/review/StoreReviewPrompt.h"

class GameConfig;

/// The review request through the platform's store rating prompt, in Korean on Korean devices.
class RequestRating : public ReviewScheduler {
 public:
  GameConfig* gameConfig = nullptr;
  /// The platform prompt. Scene setting.
  engine::Ref<StoreReviewPrompt> prompt;

  /// The prompt's Korean texts.
  static RatingPromptTexts KoreanTexts();
  /// Shows the prompt with the Korean texts.
  void RequestLocalizedRating();

  void Reflect(engine::Reflector& r) override;

 protected:
  bool CanRequest() override;
  void Request() override;
};
