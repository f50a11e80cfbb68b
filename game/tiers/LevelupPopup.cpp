/*
 * Fills the level-up popup from a queued record: ReflectEvent narrows the record and
 * ReflectLevelupEvent writes both texts, then both pictures if a sprite set is assigned.
 */
#include "game/tiers/LevelupPopup.h"

#include <string>

#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/popups/EventPopup.h"
#include "game/rules/Tier.h"
#include "game/tiers/TierPictures.h"

YORLA_TYPE(LevelupPopup, EventPopupContent, levelUpPopupSpriteSet, text_before, text_after, img_before, img_after);

namespace {
// Steps count down as the level rises: level 0 reads 9 and level 8 reads 1.
std::string StepText(Tier tier, int level) { return std::string(::ToString(tier)) + " " + std::to_string(9 - level); }
}  // namespace

void LevelupPopup::ReflectEvent(const EventPopup& record) {
  ReflectLevelupEvent(dynamic_cast<const LevelUpEventPopup&>(record));
}

void LevelupPopup::ReflectLevelupEvent(const LevelUpEventPopup& lu) {
  if (engine::Text* t = text_before.get()) t->text = StepText(lu.tier_before, lu.level_before);
  if (engine::Text* t = text_after.get()) t->text = StepText(lu.tier_after, lu.level_after);
  if (!levelUpPopupSpriteSet) return;
  // Pictures are stored in falling level order, nine per tier: tier value 1 at level 3 gives 9 + 8
  // - 3 = 14.
  if (engine::Image* i = img_before.get())
    SetPicture(*i, levelUpPopupSpriteSet->GetSprite(9 * static_cast<int>(lu.tier_before) + 8 - lu.level_before));
  if (engine::Image* i = img_after.get())
    SetPicture(*i, levelUpPopupSpriteSet->GetSprite(9 * static_cast<int>(lu.tier_after) + 8 - lu.level_after));
}
