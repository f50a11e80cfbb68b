#pragma once
#include <vector>

#include "engine/object/Object.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

/// Lights the first `rating` stars of a row (left to right) and dims the rest. Stars that are gone are skipped.
void ShowStarRow(const std::vector<engine::Ref<engine::Image>>& stars, int rating, engine::Sprite* on,
                 engine::Sprite* off);
