/*
 * Shows a reached tier and its reward in the popup. ReflectEvent narrows the record to the tier-up
 * kind, and ReflectTierupEvent switches between the ranked and the unranked picture, then writes
 * the name, the reward icon and the caption from RewardCaption. A reference or sprite set left
 * empty in the scene skips just the parts that need it.
 */
#include "game/tiers/TierupPopup.h"

#include <cstdlib>
#include <string>

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/rules/TierData.h"
#include "game/tiers/TierPictures.h"
#include "game/translation/YorlaTranslationService.h"

YORLA_TYPE(TierupPopup, EventPopupContent, rewardText, rewardImage, tierImage_ranked, tierImage_unranked, tierText,
           unrankSpriteSet, tierUpPopupSpriteSet);

// Texts it translates in code: each needs an entry in every dictionary.
[[maybe_unused]] const bool kWiring = Wiring::Declare<TierupPopup>([](const TierupPopup&, Wiring& w) {
  w.Captions("hearts refilled");
  w.Captions("free races for {n} min");
});

std::string TierupPopup::RewardCaption(const std::string& reward) {
  const std::string first = reward.substr(0, reward.find(' '));
  if (first == "HEART") return YorlaTranslationService::Translate("hearts refilled", "Hearts refilled");
  if (first == "FREE") {
    const size_t digits = reward.find_first_of("0123456789");
    // For "FREE 15 min" the first digit is at position 5 and atoll stops at the space, giving 15;
    // a record without digits gives 0.
    const long long minutes = digits == std::string::npos ? 0 : std::atoll(reward.c_str() + digits);
    return YorlaTranslationService::TranslateCount("free races for {n} min", "Free races for {n} min", minutes);
  }
  return reward;
}

void TierupPopup::ReflectEvent(const EventPopup& record) {
  // The reference cast throws std::bad_cast if the record is of another kind.
  ReflectTierupEvent(dynamic_cast<const TierUpEventPopup&>(record));
}

void TierupPopup::ReflectTierupEvent(const TierUpEventPopup& tu) {
  const bool ranked = tu.tier > Tier::GOLD;
  // Both images are switched on each call, so a popup filled again does not keep showing the other
  // kind's picture.
  if (engine::Image* r = tierImage_ranked.get()) r->node().SetActive(ranked);
  if (engine::Image* u = tierImage_unranked.get()) u->node().SetActive(!ranked);
  if (ranked) {
    if (tierUpPopupSpriteSet && tierImage_ranked)
      SetPicture(*tierImage_ranked, tierUpPopupSpriteSet->GetSprite(::ToString(tu.tier)));
  } else if (unrankSpriteSet && tierImage_unranked) {
    // Tier value 2 at level 0 gives 18 + 8 - 0 = 26, and at level 8 it gives 18.
    SetPicture(*tierImage_unranked, unrankSpriteSet->GetSprite(9 * static_cast<int>(tu.tier) + 8 - tu.level));
  }
  if (engine::Text* t = tierText.get()) {
    std::string name(::ToString(tu.tier));
    for (char& c : name)
      if (c == '_') c = ' ';
    t->text = name;
  }
  if (rewardImage && tierUpPopupSpriteSet)
    SetPicture(*rewardImage, tierUpPopupSpriteSet->GetSprite(tu.reward.substr(0, tu.reward.find(' '))));
  if (engine::Text* t = rewardText.get()) t->text = RewardCaption(tu.reward);
}
