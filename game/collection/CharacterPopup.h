#pragma once
#include "engine/object/Component.h"
#include "game/popups/IPopupInitializer.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class CharacterUnlockData;
class Popup;
class YorlaTranslator;

/// A character's card: its picture, its mission (translated) and its progress ("12 / 30" and a bar).
class CharacterPopup : public engine::Component, public IPopupInitializer {
 public:
  /// Its own popup, found in Initialize.
  engine::Ref<Popup> popup;
  /// Translates the mission under the character's key. Scene setting.
  engine::Ref<YorlaTranslator> translator;
  engine::Ref<engine::Text> missionText;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::Image> characterImage;
  engine::Ref<engine::Image> bar;

  /// "12 / 30": counter and goal, each cut to a whole number.
  static std::string ProgressText(float counter, float goal);

  /// Fills the card from the character and shows it.
  void ShowPopup(const CharacterUnlockData& data);
  void ReflectUnlockData(const CharacterUnlockData& data);

  void Initialize() override;
  void Reflect(engine::Reflector& r) override;
};
