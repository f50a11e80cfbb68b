/*
 * Shows the race display while its state runs and plays the finish effect when the player's ball
 * passes the end line. The place is polled from the rank manager on each update, whereas the
 * effect waits for the ball's event.
 */
#include "game/race/InGameUI.h"

#include <string>

#include "engine/object/Reflect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/race/Ball.h"
#include "game/race/InGameRankManager.h"

YORLA_TYPE(InGameUI, StateBehaviour, rankManager, playerBall, currentRank, currentRankValue, feverObject);

YORLA_TYPE(EndlineFX, engine::Component, playerBall).Method("Play", &EndlineFX::Play);

void InGameUI::Start() {
  if (currentRank) currentRank->SetActive(false);
  if (currentRankValue) currentRankValue->node().SetActive(false);
  if (feverObject) feverObject->SetActive(false);
}

void InGameUI::OnStateEnter() {
  if (currentRank) currentRank->SetActive(true);
  if (currentRankValue) currentRankValue->node().SetActive(true);
  if (feverObject) feverObject->SetActive(true);
}

void InGameUI::OnStateUpdate() {
  if (!rankManager || !currentRankValue) return;
  // The manager counts from 0 and answers -1 for a ball it does not rank, so first place reads 1
  // and an unranked ball 0.
  int place = rankManager->PlaceOf(playerBall.get()) + 1;
  // Texts re-render only when they change, so the place is written only when it moves.
  if (place != shown_) {
    shown_ = place;
    currentRankValue->text = std::to_string(place);
  }
}

void EndlineFX::Start() {
  if (playerBall) playerBall->OnBallPassEndLine.AddListener(this, [this] { Play(); });
}

void EndlineFX::OnDestroy() {
  if (playerBall) playerBall->OnBallPassEndLine.RemoveListener(this);
}

void EndlineFX::Play() {
  // Looks the effect up at each call, and does nothing if none is found.
  if (auto* ps = node().GetComponentInChildren<engine::ParticleSystem>()) ps->Play();
}
