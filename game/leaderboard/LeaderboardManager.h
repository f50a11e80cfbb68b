#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "game/server/YorlaAPIModel.h"

class TierManager;

/// Fetches the server's leaderboard at start (or, started before the sign-in, once the account's standing arrives)
/// and again whenever the player's tier or rating changes, and queues the legend announcement when the player enters
/// the top 100. Reached as CoreSystem::leaderboardManager.
class LeaderboardManager : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<TierManager> tierManager;
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;

  /// One request; a success goes into the model, a failure is only logged (the model keeps what it had).
  void FetchLeaderboard();

 private:
  /// Watches the model's leaderboard for the legend; again whenever the model makes its properties anew.
  void FollowModel();
  engine::rx::Disposable legend_;
};
