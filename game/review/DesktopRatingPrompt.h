#pragma once
#include <string>
#include <vector>

#include "engine/rx/ReactiveProperty.h"
#include "game/review/StoreReviewPrompt.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

/// The desktop stand-in of the store's rating prompt, on a Popup: stars, a rate button and a postpone button. A
/// rating of three stars or more thanks the player with the high-rating text and opens `storeAddress`; a lower one
/// shows the low-rating text. Shown at most once per run, as a platform prompt limits itself.
class DesktopRatingPrompt : public StoreReviewPrompt {
 public:
  static constexpr const char* kProductName = "Yorla";

  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> message;
  engine::Ref<engine::Text> rateLabel;
  engine::Ref<engine::Text> postponeLabel;
  std::vector<engine::Ref<engine::Image>> starImages;
  engine::Sprite* starOff = nullptr;
  engine::Sprite* starOn = nullptr;
  /// The app's page in the store; only web addresses are ever opened.
  std::string storeAddress;
  engine::rx::ReactiveProperty<int> rating{0};

  bool CanRequestRating() override { return !shown_; }
  void RequestRating(const RatingPromptTexts* texts) override;
  /// The prompt's default texts (English).
  static RatingPromptTexts DefaultTexts();
  /// `text` with "$PRODUCT_NAME" replaced by the app's name.
  static std::string WithProductName(std::string text);

  void SetRating(int n);
  /// The rate button.
  void Rate();
  /// The postpone button.
  void Postpone();

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  RatingPromptTexts texts_;
  bool shown_ = false;
};
