/*
 * Copies the course's level sequence into a text field at start and passes the edited text back on
 * request; both directions do nothing unless the field and the course data are set.
 */
#include "game/race/trainer/LobbySetup.h"

#include <string>

#include "engine/object/Reflect.h"
#include "engine/ui/InputField.h"
#include "game/race/MapGenerateData.h"

YORLA_TYPE(LobbySetup, engine::Component, inputField, generateData).Method("Setup", &LobbySetup::Setup);

void LobbySetup::Start() {
  if (!inputField || !generateData) return;
  std::string text;
  for (int level : generateData->generateLevel) text += std::to_string(level) + " ";
  inputField->SetTextWithoutNotify(text);
}

void LobbySetup::Setup() {
  if (inputField && generateData) generateData->SetGenerateLevel(inputField->text());
}
