/*
 * Keeps the chosen stars in a reactive rating that repaints the row, and on submit hands the
 * number to the use cases found through reviewUtility. What follows from a rating is decided
 * there, not in the popup.
 */
#include "game/review/RequestReviewPopup.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/popups/Popup.h"
#include "game/review/ReviewConfig.h"
#include "game/review/ReviewUseCases.h"
#include "game/review/StarRow.h"

YORLA_TYPE(RequestReviewPopup, engine::Component, reviewUtility, starImages, starOff, starOn)
    .Method("SetRating", &RequestReviewPopup::SetRating)
    .Method("Submit", &RequestReviewPopup::Submit)
    .Method("NotNow", &RequestReviewPopup::NotNow);

void RequestReviewPopup::Start() {
  rating.Subscribe([this](int r) { ShowStarRow(starImages, r, starOn, starOff); }).AddTo(this);
}

void RequestReviewPopup::SetRating(int n) { rating.SetValue(std::clamp(n, 0, 5)); }

void RequestReviewPopup::ClosePopup() {
  if (Popup* p = GetComponent<Popup>()) p->Close();
}

void RequestReviewPopup::Submit() {
  // Closed first, so the popup goes away even when the rating has nowhere to go.
  ClosePopup();
  // The pointer is null until the ReviewManager has started and again after it is destroyed.
  ReviewUseCases* useCases = reviewUtility ? reviewUtility->useCases : nullptr;
  if (!useCases) {
    engine::Log::Info(ToString() + " :: no review manager running; the rating is dropped");
    return;
  }
  useCases->SubmitRating(rating.Value());
}

void RequestReviewPopup::NotNow() { ClosePopup(); }
