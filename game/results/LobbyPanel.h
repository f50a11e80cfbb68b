#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;
class TierManager;

/// The plain lobby shown between races until the home screen exists: the player's tier as picture and text, kept
/// up to date with the tier manager, and a button that starts the next race.
class LobbyPanel : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  /// Takes the tier manager from CoreSystem and follows its standing.
  void Start() override;
  /// The race-again button: sends START_GAME_LOADING, on which the game moves to the race. Once.
  void RaceAgain();

  /// Scene settings.
  engine::Ref<engine::Text> tierText;
  engine::Ref<engine::Image> tierImage;
  SpriteSet* tierSpriteSet = nullptr;

 private:
  bool leaving_ = false;
};
