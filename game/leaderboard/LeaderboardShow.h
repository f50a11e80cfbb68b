#pragma once
// Small drawing steps that every leaderboard view shares.
#include <string>

#include "engine/ui/Image.h"
#include "game/core/CoreSystem.h"
#include "game/rules/Tier.h"
#include "game/tiers/TierManager.h"

namespace leaderboard {

/// Puts a sprite of a sprite set into an image; a missing image is skipped.
inline void ShowSprite(engine::Image* image, const engine::Sprite* sprite) {
  // Sprite sets hand out their sprites read-only; an image only draws them.
  if (image) image->sprite = const_cast<engine::Sprite*>(sprite);
}

/// The view's own tier manager when the scene set one, else the long-lived one (a screen scene cannot point into the
/// core scene). Null when there is neither.
inline TierManager* TiersOf(const engine::Ref<TierManager>& own) {
  if (own) return own.get();
  CoreSystem* core = CoreSystem::GetInstance();
  return core ? core->tierManager.get() : nullptr;
}

/// The tier's name as players read it: capitals, spaces for underscores ("GRAND MASTER").
inline std::string TierCaption(Tier tier) {
  std::string s(ToString(tier));
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

}  // namespace leaderboard
