#pragma once
#include <vector>

#include "engine/object/Component.h"

class Ball;
class CharacterRenderer;
class CharacterSpriteSet;
class State;

/// Sets the tutorial course up and moves its machine on: the ball wears a random character, the loading state is
/// left at once, the race state is left when the ball passes the end line, and the fever display appears with the
/// race.
class TutorialManager : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<Ball> playerBall;
  engine::Ref<CharacterRenderer> characterRenderer;
  /// The looks the tutorial ball may wear; one is drawn at random whatever the player selected.
  std::vector<CharacterSpriteSet*> characterSpriteSets;
  engine::Ref<State> loadingState;
  engine::Ref<State> inGameState;
  /// The fever display, hidden until the race state is entered.
  engine::Ref<engine::Node> feverObject;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;
};
