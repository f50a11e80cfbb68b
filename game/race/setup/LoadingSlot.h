#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine
class CharacterSpriteSet;
class SpriteSet;

/// One racer's place on the loading screen: a waiting card until the racer connects, then the racer's name, tier
/// picture and character portrait with a white flash.
class LoadingSlot : public engine::Component {
 public:
  /// Shown before and after the connection. Scene settings.
  engine::Ref<engine::Node> offImage, onImage;
  engine::Ref<engine::Text> playerName;
  engine::Ref<engine::Image> tier, character;
  /// Flashes opaque white on connection and fades out. Scene setting.
  engine::Ref<engine::Image> whiteImage;
  /// Tier pictures by tag (see TierData::PictureTag). Asset.
  SpriteSet* tierSpriteSet = nullptr;
  bool connected = false;

  void Reflect(engine::Reflector& r) override;
  /// Start hook: shows the card that matches `connected`.
  void Start() override;

  /// Shows `user` in the slot, with the tier picture of `usertier` and the look's portrait.
  void Connect(const YorlaAPI::User& user, const YorlaAPI::UserTier& usertier, const CharacterSpriteSet& look);
  /// The picture of the standing `rawtier`; null when the set has none for it.
  const engine::Sprite* GetTierSprite(const YorlaAPI::UserTier& rawtier) const;

 private:
  void ShowCards();
};
