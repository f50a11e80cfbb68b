#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class GameResultData;
class SpriteSet;
class TierManager;

/// The plain lobby shown between races until the home screen exists: the player's tier as picture and text, kept
/// up to date with the tier manager, and a button that starts the next race. Before any race of the run has
/// finished (the game just opened) it starts a race by itself, so the game opens straight into a race.
class LobbyPanel : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Seconds before the first race of the run starts by itself.
  static constexpr double kFirstRaceDelay = 0.1;
  /// Takes the tier manager from CoreSystem and follows its standing; starts the first race of the run.
  void Start() override;
  /// The race-again button: sends START_GAME_LOADING, on which the game moves to the race. Once.
  void RaceAgain();

  /// Scene settings.
  engine::Ref<engine::Text> tierText;
  engine::Ref<engine::Image> tierImage;
  SpriteSet* tierSpriteSet = nullptr;
  /// The last race's result: empty until a race of this run has finished.
  GameResultData* resultData = nullptr;

 private:
  void StartRace();
  bool leaving_ = false;
};
