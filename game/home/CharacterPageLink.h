#pragma once
#include "engine/object/Component.h"

class CharacterView;
class HomeMenues;

/// Sends the player to the home page the character collection asks for (the shop, when a draw is short of pearls).
class CharacterPageLink : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<CharacterView> characterView;
  engine::Ref<HomeMenues> homeMenues;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
