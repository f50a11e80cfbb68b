/*
 * Prepares the tutorial scene once in Start and then lets events drive it: entering the race state
 * shows the fever display, and the ball's end-line event leaves that state. The handlers capture
 * this component, so OnDestroy has to take them off both objects.
 */
#include "game/tutorial/TutorialManager.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/CharacterRenderer.h"

YORLA_TYPE(TutorialManager, engine::Component, playerBall, characterRenderer, characterSpriteSets, loadingState,
           inGameState, feverObject);

void TutorialManager::Start() {
  // With no sets to draw from, the ball keeps the look it already has.
  if (characterRenderer && !characterSpriteSets.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(characterSpriteSets.size()));
    characterRenderer->ApplySpriteSet(characterSpriteSets.at(static_cast<std::size_t>(pick)));
  }
  if (feverObject) feverObject->SetActive(false);
  if (inGameState) {
    inGameState->OnStateEnter.Add(this, [this] {
      if (feverObject) feverObject->SetActive(true);
    });
  }
  if (playerBall) {
    playerBall->OnBallPassEndLine.AddListener(this, [this] {
      if (inGameState) inGameState->MakeTransition(0);
    });
  }
  // This comes last so that the handlers are in place before the machine moves. A race state
  // entered earlier would leave the fever display hidden.
  if (loadingState) loadingState->MakeTransition(0);
}

void TutorialManager::OnDestroy() {
  if (inGameState) inGameState->OnStateEnter.Remove(this);
  if (playerBall) playerBall->OnBallPassEndLine.RemoveListener(this);
}
