#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "engine/rx/Disposable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/tween/Tween.h"
#include "game/core/CoreMessage.h"
#include "game/rules/TierData.h"

namespace engine {
class Button;
class Image;
class Sprite;
class ParticleSystem;
class Text;
}  // namespace engine
namespace YorlaAPI {
class YorlaAPIModel;
}
class CoreMessageArgument;
class GameResultData;
class Popup;
class SpriteSet;
class TierManager;

/// The game-over popup: the player's standing after the race with a rise or fall animation, one rewarded ad that
/// improves the result (double rating points, extra steps, or no loss), and Continue, which sends the result through
/// the tier manager and returns to the lobby. Shows what the server is expected to answer; the standing itself
/// changes only with the server's answer.
class GameOverPopup : public engine::Component {
 public:
  using TierPtr = std::shared_ptr<const TierData>;
  /// The standing shown without a tier manager or a standing (the scene opened alone): SILVER with rating 6.
  static TierData Fallback() { return TierData(33, 0); }
  static constexpr float kCountSeconds = 0.75f;
  static constexpr double kContinueAfter = 3;

  void Reflect(engine::Reflector& r) override;
  /// Takes the tier manager from CoreSystem; targetTier starts at the current standing.
  void Awake() override;
  void Start() override;

  /// The ad button: listens for the next WATCHING_AD_DONE, then sends tierAdMessage. Ignored once rewarded or while
  /// an ad is pending.
  void WatchAD();
  /// The continue button: the target goes to the server through the tier manager, then RETURN_TO_LOBBY. Once.
  void Continue();
  /// What the ad would add to a race finished at playerRank from `tier`: adText, adImage and tierAdMessage.
  void HandleAdPart(const TierData& tier);
  /// Chooses tierAdMessage from the results without (`before`) and with (`after`) the ad.
  void SetAdMessage(const TierData& tierBeforeWatch, const TierData& tierAfterWatch);
  /// A watched ad: the reward once, the target with the ad, "Continue" on the button.
  void HandleReward(bool adSuccess);
  const engine::Sprite* GetTierImage(const TierData& tier) const;
  /// The standing the race started from, as the rules move it: the tier manager's (LEGEND read from its raw pair),
  /// else the fallback.
  TierData CurrentStanding() const;
  int PlayerRank() const;

  bool hasWonReward = false;
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  engine::Ref<Popup> gameoverPopup;
  engine::Ref<TierManager> tierManager;
  GameResultData* resultData = nullptr;
  /// The standing the player will have.
  engine::rx::ReactiveProperty<TierPtr> targetTier{nullptr};
  engine::Ref<engine::Text> nicknameText;
  engine::Ref<engine::Text> rankingText;
  engine::Ref<engine::Text> ratingText;
  engine::Ref<engine::Image> tierImage;
  engine::Ref<engine::Image> tierMaskImage;
  engine::Ref<engine::Image> coverColor;
  engine::Ref<engine::ParticleSystem> backlightParticle;
  engine::Ref<engine::ParticleSystem> burntParticle;
  engine::Ref<engine::Text> adText;
  engine::Ref<engine::Image> adImage;
  engine::Ref<engine::Button> watchADButton;
  engine::Ref<engine::Button> continueButton;
  engine::Ref<engine::Text> continueText;
  CoreMessage tierAdMessage = CoreMessage::WATCH_AD_TIER_PLUS2;
  SpriteSet* tierSpriteSet = nullptr;
  /// "+1", "+2", "+11", "x2".
  SpriteSet* adSpriteSet = nullptr;

 private:
  void Send(CoreMessage message, std::shared_ptr<CoreMessageArgument> arg = nullptr);
  void ShowTarget(const TierData& t);
  void Animate(const TierData& previous, const TierData& current);
  void ShowPictures(const TierData& t);

  engine::tween::Tween count_, cover_, mask_, light_;
  engine::rx::Disposable adAnswer_;
  bool adPending_ = false;
  bool continued_ = false;
};
