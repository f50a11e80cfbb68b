/*
 * Runs a star-rating dialog on a Popup. RequestRating resets the rating, fills the labels and
 * opens the dialog; SetRating feeds a reactive value that repaints the stars; Rate closes the
 * dialog and, for a good rating, goes on to the store page. RequestRating has to come before Rate,
 * which reads the texts it stored.
 */
#include "game/review/DesktopRatingPrompt.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/popups/Popup.h"
#include "game/review/StarRow.h"

YORLA_TYPE(DesktopRatingPrompt, StoreReviewPrompt, title, message, rateLabel, postponeLabel, starImages, starOff,
           starOn, storeAddress)
    .Method("SetRating", &DesktopRatingPrompt::SetRating)
    .Method("Rate", &DesktopRatingPrompt::Rate)
    .Method("Postpone", &DesktopRatingPrompt::Postpone);

namespace {
void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->text = DesktopRatingPrompt::WithProductName(text);
}
}  // namespace

std::string DesktopRatingPrompt::WithProductName(std::string text) {
  static const std::string token = "$PRODUCT_NAME";
  // Searching on from at + 1 moves past the spot just replaced, so the loop ends. In "Rate
  // $PRODUCT_NAME" the token is found at 5 and the text becomes "Rate Yorla".
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 1))
    text.replace(at, token.size(), kProductName);
  return text;
}

RatingPromptTexts DesktopRatingPrompt::DefaultTexts() {
  return {"Rate $PRODUCT_NAME",
          "Enjoying $PRODUCT_NAME?\nTap a star to rate it.",
          "Thank you for your rating!",
          "Great! Please leave a review!",
          "Later",
          "No, thanks",
          "Rate now",
          "Cancel",
          "Rate now"};
}

void DesktopRatingPrompt::Start() {
  rating.Subscribe([this](int r) { ShowStarRow(starImages, r, starOn, starOff); }).AddTo(this);
}

void DesktopRatingPrompt::RequestRating(const RatingPromptTexts* texts) {
  // Set even when there is no Popup to show, so CanRequestRating answers no from here on.
  shown_ = true;
  // Copied, because Rate needs the texts long after the caller's pointer was passed in.
  texts_ = texts ? *texts : DefaultTexts();
  rating.SetValue(0);
  Show(title, texts_.title);
  Show(message, texts_.message);
  Show(rateLabel, texts_.rateButton);
  Show(postponeLabel, texts_.postponeButton);
  if (Popup* p = GetComponent<Popup>()) p->Show();
}

// 7 becomes 5 and -1 becomes 0; at 0 Rate does nothing.
void DesktopRatingPrompt::SetRating(int n) { rating.SetValue(std::clamp(n, 0, 5)); }

void DesktopRatingPrompt::Rate() {
  if (rating.Value() <= 0) return;  // the prompt waits for a star
  // 3, 4 and 5 count as good, 1 and 2 do not.
  const bool good = rating.Value() > 2;
  Show(message, good ? texts_.highRatingMessage : texts_.lowRatingMessage);
  if (Popup* p = GetComponent<Popup>()) p->Close();
  if (!good) return;
  // By now the dialog is closed and the message set; a bad address skips just the opening.
  if (!engine::IsWebAddress(storeAddress)) {
    engine::Log::Info("Review :: the store address \"" + storeAddress + "\" is no web address; not opened");
    return;
  }
  engine::Platform::Urls().Open(storeAddress);
}

// Leaves shown_ set, so a postponed prompt is not offered again in this run.
void DesktopRatingPrompt::Postpone() {
  if (Popup* p = GetComponent<Popup>()) p->Close();
}
