/*
 * Fills a character's card from its unlock record and then shows the popup, in that order, so the
 * card does not appear with the previous character's values.
 */
#include "game/collection/CharacterPopup.h"

#include <cmath>
#include <string>

#include "engine/object/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/popups/Popup.h"
#include "game/translation/YorlaTranslator.h"

YORLA_TYPE(CharacterPopup, engine::Component, translator, missionText, progressText, characterImage, bar);

std::string CharacterPopup::ProgressText(float counter, float goal) {
  // Cuts instead of rounding, so 29.6 of 30 reads "29 / 30" and not as a finished mission.
  const auto whole = [](float v) { return std::to_string(static_cast<long long>(std::trunc(v))); };
  return whole(counter) + " / " + whole(goal);
}

void CharacterPopup::Initialize() { popup = GetComponent<Popup>(); }

void CharacterPopup::ReflectUnlockData(const CharacterUnlockData& data) {
  if (engine::Image* img = characterImage.get()) img->sprite = data.popupSprite;
  // The plain text goes in first and stays when no translator is set; otherwise the translator
  // runs after it with this character's key.
  if (engine::Text* mission = missionText.get()) mission->text = data.missionText;
  if (YorlaTranslator* tr = translator.get()) {
    tr->SetOverrideKey(data.missionTextKey);
    tr->Translate();
  }
  if (engine::Text* progress = progressText.get()) progress->text = ProgressText(data.progressCounter, data.goal);
  if (engine::Image* fill = bar.get()) fill->fillAmount = data.ProgressPercentage();
}

void CharacterPopup::ShowPopup(const CharacterUnlockData& data) {
  // Finds the popup on first use if Initialize has not run yet.
  if (!popup) Initialize();
  ReflectUnlockData(data);
  if (Popup* p = popup.get()) p->Show();
}
