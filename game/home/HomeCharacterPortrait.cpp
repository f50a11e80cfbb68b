/*
 * Keeps the home picture in step with the character selection: a selection event makes it ask the
 * character data for the id to race with, and that id's unlock entry supplies the sprite.
 */
#include "game/home/HomeCharacterPortrait.h"

#include <stdexcept>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"

YORLA_TYPE(HomeCharacterPortrait, engine::Component, data, image);

void HomeCharacterPortrait::Start() {
  if (!data) throw std::out_of_range(ToString() + ": no data");
  if (!image) image = GetComponent<engine::Image>();
  // The selected id itself is not enough: a locked selection races with character 0 and random draws one, and
  // GetSelectedCharacterId knows both rules.
  data->selectedCharacterId.Subscribe([this](int) { Show(data->GetSelectedCharacterId()); }).AddTo(this);
}

void HomeCharacterPortrait::Show(int characterId) {
  engine::Image* img = image.get();
  if (!img) return;
  // A negative id turns into a huge unsigned number, so the single bounds check below refuses -1
  // as well as an id past the end.
  const auto id = static_cast<std::size_t>(characterId);
  const CharacterUnlockData* unlock = id < data->unlockData.size() ? data->unlockData[id] : nullptr;
  // Leaves both the sprite and shown_ untouched, so shownCharacterId() still names the last
  // portrait set.
  if (!unlock || !unlock->popupSprite) {
    engine::Log::Warning(ToString() + " :: character " + std::to_string(characterId) +
                         " has no portrait; the home page keeps its picture");
    return;
  }
  img->sprite = unlock->popupSprite;
  shown_ = characterId;
}
