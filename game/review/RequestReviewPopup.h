#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine
class ReviewUtility;

/// The five-star review popup: the stars follow the rating; submitting three stars or more sends the player to the
/// store, fewer (or "not now") only close it.
class RequestReviewPopup : public engine::Component {
 public:
  ReviewUtility* reviewUtility = nullptr;
  engine::rx::ReactiveProperty<int> rating{0};
  /// One per star, left to right.
  std::vector<engine::Ref<engine::Image>> starImages;
  engine::Sprite* starOff = nullptr;
  engine::Sprite* starOn = nullptr;

  /// n from 1 to 5 (the star buttons); other values are clamped.
  void SetRating(int n);
  void Submit();
  void NotNow();

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  void ClosePopup();
};
