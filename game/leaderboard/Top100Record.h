#pragma once
#include <memory>

#include "engine/object/Component.h"
#include "game/rules/Records.h"
#include "game/server/YorlaAPIModel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SpriteSet;

/// One row of the top 100: rank, name and rating on a background that marks the first three and the player.
class Top100Record : public engine::Component {
 public:
  /// Backgrounds tagged "top1", "top2", "top3", "record" and "me". Scene settings.
  SpriteSet* top100Set = nullptr;
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  engine::Ref<engine::Text> rank;
  engine::Ref<engine::Text> userName;
  engine::Ref<engine::Text> rating;
  engine::Ref<engine::Image> myImage;

  void Reflect(engine::Reflector& r) override;

  /// Fills the row. The player is recognised by name (the model's userName), not by id.
  void ReflectRecord(const YorlaAPI::LeaderboardRecord& record);
};
