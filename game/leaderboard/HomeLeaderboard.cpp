/*
 * Switches the leaderboard page between two panels as its toggles change. Start first copies each
 * toggle's present state to its panel, then listens to both; from then on ShowTab does the work,
 * and OnDestroy takes the listeners off again.
 */
#include "game/leaderboard/HomeLeaderboard.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Toggle.h"
#include "game/core/SpriteSet.h"
#include "game/leaderboard/LeaderboardShow.h"

YORLA_TYPE(HomeLeaderboard, engine::Component, showMyRanking, showTop100, myRanking, top100, toggleGroupImage,
           toggleSpriteset);

void HomeLeaderboard::ShowTab(engine::Node* panel, bool on, const char* tag) {
  if (panel) panel->SetActive(on);
  // Only the toggle turned on picks the picture; the one turned off just hides its panel, so the
  // order of the two calls does not matter.
  if (on && toggleSpriteset) leaderboard::ShowSprite(toggleGroupImage.get(), toggleSpriteset->GetSprite(tag));
}

void HomeLeaderboard::Start() {
  if (myRanking && showMyRanking) myRanking->SetActive(showMyRanking->isOn());
  if (top100 && showTop100) top100->SetActive(showTop100->isOn());
  if (showMyRanking)
    showMyRanking->onValueChanged.AddListener(this,
                                              [this](const bool& on) { ShowTab(myRanking.get(), on, "ranking"); });
  if (showTop100)
    showTop100->onValueChanged.AddListener(this, [this](const bool& on) { ShowTab(top100.get(), on, "top100"); });
}

void HomeLeaderboard::OnDestroy() {
  if (showMyRanking) showMyRanking->onValueChanged.RemoveListener(this);
  if (showTop100) showTop100->onValueChanged.RemoveListener(this);
}
