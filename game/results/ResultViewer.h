#pragma once
#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "game/core/CoreMessage.h"

namespace engine {
class Text;
}
namespace YorlaAPI {
class YorlaAPIModel;
struct User;
}  // namespace YorlaAPI
class GameResultData;
class Popup;
class ResultEntry;

/// The results list after a race: every racer with place, tier badge and tier change. First place sends
/// FIRST_PLACE as the list shows; from 2 s on, the first tap closes the list and 0.3 s later sends GAME_OVER, once.
class ResultViewer : public engine::Component {
 public:
  /// Seconds before a tap counts, and from the tap to GAME_OVER.
  static constexpr float kTapGateSeconds = 2.f;
  static constexpr double kGameOverDelay = 0.3;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  bool clicked = false;
  float timer = 0;
  /// Scene settings. resultEntries holds at least as many rows as racers; the rows left over are hidden.
  engine::Ref<Popup> resultPopup;
  std::vector<engine::Ref<ResultEntry>> resultEntries;
  engine::Ref<engine::Text> playerRank;
  /// The caption over the rows' tier changes: ladder steps on the unranked tiers, rating points on the ranked ones
  /// (the player's kind; the set-up picks every opponent of the same kind). Scene setting; may be unset.
  engine::Ref<engine::Text> incrementCaption;
  GameResultData* resultData = nullptr;
  /// The signed-in player, shown on the player's row when the race left that record empty. Scene setting; may be
  /// unset.
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;

 private:
  void Send(CoreMessage message);
  void ShowIncrementCaption(const std::shared_ptr<YorlaAPI::User>& player);
};
