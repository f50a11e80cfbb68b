/*
 * Gives the scheduler its platform flow: CanRequest asks the scene's prompt whether it may show,
 * and Request chooses between the Korean texts and the prompt's own.
 */
#include "game/review/RequestRating.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/GameConfig.h"

YORLA_TYPE(RequestRating, ReviewScheduler, gameConfig, prompt);

RatingPromptTexts RequestRating::KoreanTexts() {
  return {"       평가해주세요! $PRODUCT_NAME",
          "솔직한 평가 부탁드립니다\n평가하시려면 별표를 탭 또는 드래그해주세요.",
          "평가 감사드립니다. 더 재밌는 게임을 만들도록 노력하겠습니다!",
          "대박점수! 리뷰 부탁드립니다!",
          "나중에 하기",
          "거절",
          "지금 평가하기",
          "취소",
          "지금 평가하기"};
}

bool RequestRating::CanRequest() {
  StoreReviewPrompt* p = prompt.get();
  // Without a prompt the answer is no, and the scheduler keeps the request for a later try.
  if (!p) engine::Log::Info(ToString() + " :: no store rating prompt; no review request");
  return p && p->CanRequestRating();
}

void RequestRating::RequestLocalizedRating() {
  static const RatingPromptTexts korean = KoreanTexts();
  if (StoreReviewPrompt* p = prompt.get()) p->RequestRating(&korean);
}

void RequestRating::Request() {
  // Without a gameConfig the language is unknown, so the prompt gets null and, like
  // DesktopRatingPrompt, falls back to its default texts.
  if (gameConfig && gameConfig->systemLanguage == engine::SystemLanguage::Korean)
    RequestLocalizedRating();
  else if (StoreReviewPrompt* p = prompt.get())
    p->RequestRating(nullptr);
}
