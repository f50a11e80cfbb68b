#pragma once
#include <memory>
#include <utility>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/core/CoreMessage.h"
#include "game/rules/TierData.h"
#include "game/server/YorlaAPIModel.h"

namespace YorlaAPI {
class AbstractNetworkManager;
}
class CoreMessageSender;
class EventPopupQueue;

/// Keeps the signed-in player's standing as a TierData that the game observes, sends race results to the server,
/// and reacts to every change of standing: claims the reward of a new tier, queues the tier-up and level-up
/// announcements, and sends REACH_BRONZE and REACH_RANK. The server's answer, never the local target, becomes the
/// standing.
class TierManager : public engine::Component {
 public:
  using TierPtr = std::shared_ptr<const TierData>;
  using TierPair = std::pair<TierPtr, TierPtr>;

  void Reflect(engine::Reflector& r) override;
  /// Finds or adds the message sender, takes the network manager and the queue from CoreSystem, follows the model
  /// (again whenever start-up makes the model's properties anew) and reacts to the pairs of standings.
  void Start() override;
  void OnDestroy() override;

  /// Follows the model's raw record from now on (Start does it; tests and code-built scenes may call it early).
  void FollowModel();

  /// Sends the race result: the raw pair of `target`, the 0-based `ranking` and whether the results ad was watched.
  /// On success the server's answer becomes the model's record (and so the standing); on failure the standing stays
  /// and "Update tier failed!" is logged.
  void UpdateTier(const TierData& target, int ranking, bool watchedAd);

  /// The non-empty standings as sliding pairs (previous, current); each subscriber gets its own pairing, which forms
  /// from the second value it sees.
  engine::rx::Observable<TierPair> userTierBuffer() const;

  /// The reward text of a newly reached tier: "HEART x5" below PRO, "FREE 15 min" from PRO to GRAND_MASTER,
  /// "FREE 30 min" from CHALLENGER on.
  static const char* RewardOf(Tier tier);

  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// The current standing; empty until the model first holds a raw record.
  engine::rx::ReactiveProperty<TierPtr> userTier{nullptr};
  /// Taken from CoreSystem when the manager starts; tests may set them before.
  engine::Ref<YorlaAPI::AbstractNetworkManager> networkManager;
  engine::Ref<EventPopupQueue> eventPopupQueue;

 private:
  void OnPair(const TierPair& pair);
  void ClaimReward(Tier tier);
  YorlaAPI::AbstractNetworkManager* Network();
  void Send(CoreMessage message);

  engine::rx::ReactiveProperty<std::shared_ptr<YorlaAPI::UserTier>>* followed_ = nullptr;
  engine::rx::Disposable follow_;
};
