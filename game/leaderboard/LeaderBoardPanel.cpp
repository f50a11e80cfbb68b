/*
 * Keeps the player strip in step with two streams: the model's name and the tier manager's
 * standing. Start subscribes to both and ties each subscription to this component, so no other
 * method has to refresh the texts.
 */
#include "game/leaderboard/LeaderBoardPanel.h"

#include "engine/object/Reflect.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderboardShow.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(LeaderBoardPanel, engine::Component, aPIModel, tierSpriteSet, tierManager, userNameText, userTierText,
           userRatingText, userTierImage);

void LeaderBoardPanel::Start() {
  if (aPIModel && userNameText)
    aPIModel->userName
        ->Subscribe([this](const std::string& name) {
          if (userNameText) userNameText->text = name;
        })
        .AddTo(this);
  TierManager* tiers = leaderboard::TiersOf(tierManager);
  if (!tiers) return;
  tiers->userTier
      .Subscribe([this](const TierManager::TierPtr& t) {
        // The standing can still be null before the account has arrived; the strip then keeps what
        // it shows.
        if (!t) return;
        if (userTierText) userTierText->text = leaderboard::TierCaption(t->tier);
        // The level as the tier badges show it (WOOD 9 for a new player), the rating once ranked.
        if (userRatingText) userRatingText->text = std::to_string(t->ShownLevel());
        const int index = static_cast<int>(t->tier);
        // A tier past the end of the set keeps the picture shown before.
        if (tierSpriteSet && index < tierSpriteSet->spriteCount())
          leaderboard::ShowSprite(userTierImage.get(), tierSpriteSet->GetSprite(index));
      })
      .AddTo(this);
}
