/*
 * Picks each live image's sprite by its index: with rating 3, indexes 0 to 2 get `on`.
 */
#include "game/review/StarRow.h"

#include "engine/ui/Image.h"

void ShowStarRow(const std::vector<engine::Ref<engine::Image>>& stars, int rating, engine::Sprite* on,
                 engine::Sprite* off) {
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (engine::Image* img = stars[i].get()) img->sprite = static_cast<int>(i) < rating ? on : off;
}
