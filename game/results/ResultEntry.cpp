/*
 * Fills one row of the results list from a user record and a 0-based place, writing to whichever
 * widgets the scene has set. The tier read from the record drives both the badge and the tier
 * change, and the sign of that change then picks the arrow.
 */
#include "game/results/ResultEntry.h"

#include <string>

#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/rules/TierData.h"
#include "game/tiers/TierPictures.h"

YORLA_TYPE(ResultEntry, engine::Component, username, rankText, incrementText, tierBadge, arrow, bar, look,
           tierSpriteSet, arrowSpriteSet);

const engine::Sprite* ResultEntry::GetTierImage(const TierData& tier) const { return TierPicture(tierSpriteSet, tier); }

void ResultEntry::ShowLook(const engine::Sprite* body) {
  if (engine::Image* l = look.get()) SetPicture(*l, body);
}

void ResultEntry::ShowResult(const std::shared_ptr<YorlaAPI::User>& user, int rank, bool isPlayer) {
  const TierData t = user && user->user_tier ? TierData(*user->user_tier) : TierData();
  // The change is worked out here from tier and place; a user without a stored tier counts with
  // the default TierData.
  const int inc = TierData::GetIncrement(t.tier, rank, false);
  const engine::Color white{1, 1, 1, 1};
  if (engine::Text* u = username.get()) {
    u->text = user ? user->username : "?";
    if (isPlayer) u->color = white;
  }
  if (engine::Text* r = rankText.get()) {
    r->text = std::to_string(rank + 1);
    if (isPlayer) r->color = white;
  }
  if (engine::Text* i = incrementText.get()) {
    // A sign on gains too: beside the tier badges' level numbers a bare "9" would read as a level.
    i->text = inc > 0 ? "+" + std::to_string(inc) : std::to_string(inc);
    if (isPlayer) i->color = white;
  }
  if (engine::Image* b = tierBadge.get()) SetPicture(*b, GetTierImage(t));
  // Picks the player's own arrows: a gain gives "up_me" on the player's row and "up" on another
  // racer's.
  const std::string suffix = isPlayer ? "_me" : "";
  if (isPlayer && bar && arrowSpriteSet) SetPicture(*bar, arrowSpriteSet->GetSprite("bar_me"));
  if (engine::Image* a = arrow.get()) {
    if (inc == 0 || !arrowSpriteSet)
      SetPicture(*a, nullptr);
    else
      SetPicture(*a, arrowSpriteSet->GetSprite((inc > 0 ? "up" : "down") + suffix));
  }
}
