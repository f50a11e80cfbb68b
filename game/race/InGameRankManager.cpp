#include "game/race/InGameRankManager.h"

#include <algorithm>

#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/InGameManager.h"
#include "game/race/RaceTape.h"

YORLA_TYPE(InGameRankManager, StateBehaviour, inGameManager)
    .Method("GameOverAfter3sec", &InGameRankManager::GameOverAfter3sec);

void InGameRankManager::OnStateEnter() {
  rank.clear();
  rank.reserve(16);
  if (inGameManager)
    for (auto& b : inGameManager->ballList)
      if (b) rank.push_back(b);
  allPlayerIn = false;
}

void InGameRankManager::OnStateUpdate() {
  if (!allPlayerIn) {
    std::erase_if(rank, [](const engine::Ref<Ball>& b) { return !b; });
    // Insertion sort: the order barely changes from frame to frame, and it allocates nothing.
    for (size_t i = 1; i < rank.size(); ++i)
      for (size_t j = i; j > 0 && rank[j]->CompareTo(*rank[j - 1]) < 0; --j) std::swap(rank[j], rank[j - 1]);
    // Everybody is in once every racer but the last has cleared; the last is not waited for.
    for (size_t i = rank.size() > 0 ? rank.size() - 1 : 0; i-- > 0;)
      if (!rank[i]->clear()) return;
    Freeze();
    timer = 0;
    return;
  }
  timer += engine::Time::deltaTime();
  // Sixty frames of 1/60 s add up to a hair under 1 in float: a second is a second.
  if (timer >= 1 - 1e-4f && connectedState) connectedState->MakeTransition(0);
}

void InGameRankManager::GameOverAfter3sec() {
  // A second call (the time-out after the player's finish) keeps the order and the end it already has.
  if (allPlayerIn) return;
  Freeze();
  timer = -2.5f;
}

void InGameRankManager::Freeze() {
  allPlayerIn = true;
  // No racer is destroyed before the results take the order, so the player's place among the racers left is final.
  int place = 0;
  for (const engine::Ref<Ball>& ball : rank) {
    if (!ball) continue;
    if (ball->node().CompareTag("PlayerBall")) {
      RaceTape::Here().Settle(place);
      return;
    }
    ++place;
  }
}

int InGameRankManager::PlaceOf(const Ball* ball) const {
  auto it = std::find_if(rank.begin(), rank.end(), [ball](const engine::Ref<Ball>& b) { return b.get() == ball; });
  return it == rank.end() ? -1 : static_cast<int>(it - rank.begin());
}
