#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
}  // namespace engine
class CharacterSystemData;

/// The character on the home page: the portrait of the character the next race is run with. It follows the
/// selection made on the character page; with the random slot selected it shows one unlocked character, drawn when
/// the home page opens and again on every change of the selection.
class HomeCharacterPortrait : public engine::Component {
 public:
  CharacterSystemData* data = nullptr;
  /// The image that shows the portrait; the node's own Image when unset. Scene setting.
  engine::Ref<engine::Image> image;
  /// The character shown, -1 before the first selection is read.
  int shownCharacterId() const { return shown_; }

  void Reflect(engine::Reflector& r) override;
  /// Follows data->selectedCharacterId for as long as the page exists.
  void Start() override;

 private:
  void Show(int characterId);
  int shown_ = -1;
};
